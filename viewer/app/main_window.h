// Form1, the viewer's working window: the field grid on its tab control, the timestamp label,
// the chart frame, the bottom row (screenshot button, status line, day selector, record box,
// navigator) and the menus. It owns SelectedField and ties the pieces together; the pieces get
// what they need passed in. Files dropped onto the window open as if chosen in the dialog.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "about/about_window_holder.h"
#include "open/command_blocker.h"
#include "screenshot/picture_folder.h"

#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

namespace kelvra {

class DayList;
class DumpListModel;
class FieldChart;
class FieldGrid;
class FieldGridLayout;
class OpenCommand;
class RecordLinks;
class RecordNavigator;
class ScreenshotCommand;
class StatusLine;
class ViewerPlatform;
class WindowLoader;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window for `profile` and runs the start-up: InitFieldLabels, then the settings
    // file conf.ini of `programFolder`, or the platform's system-wide one when that folder has
    // none (ImagePath, the screenshot button). `store` (made at full
    // capacity) and `platform` must outlive the window. `decimalSeparator` is the user's.
    // Throws std::invalid_argument for a profile whose table has no window layout.
    MainWindow(const TelemetryProfile& profile, RecordStore& store, ViewerPlatform& platform,
               const QString& programFolder, const QString& decimalSeparator,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    const TelemetryProfile& Profile() const { return profile_; }
    QWidget* ClientArea() const { return client_; }
    FieldGrid& Grid() const { return *grid_; }
    RecordNavigator& Navigator() const { return *navigator_; }
    FieldChart& Chart() const { return *chart_; }
    DumpListModel& DumpLines() const { return *dumpLines_; }
    const DayList& Days() const { return *days_; }
    QComboBox* DaySelector() const { return daySelector_; }
    StatusLine* Status() const { return statusLine_; }
    OpenCommand& Opener() const { return *opener_; }
    ScreenshotCommand& Screenshot() const { return *screenshot_; }
    const WindowLoader& Loader() const { return *loader_; }
    AboutWindowHolder& About() { return about_; }
    RecordLinks& Links() const { return *links_; }

    int SelectedField() const { return selectedField_; }
    // Selects `field`: frame caption (name, and " (unit)" when it has one), highlight, the
    // shown record's values, and the chart. Never marks the field's option button itself.
    void SelectField(int field);
    // Charts `field` over records 1 .. RecordCount, as bars or a line by Check1.
    void DrawFieldChart(int field);

    // Loads `path` through the core with the day selector's text as the day filter: InputPath
    // becomes `path` and the status line shows it; then the window's side of a load (see
    // WindowLoader): busy pointer, Dump list, day list, and at the end the default field
    // selected, its option marked and the navigator refreshed, also when the file couldn't be
    // read. Unlike the open command it leaves the value boxes and RecordCount as they are.
    LoadSummary LoadFile(const QString& path);

    // The day choice: reloads InputPath with the day selector's text. Waits (does nothing)
    // while an open command is loading its files.
    void ReloadForDay();

    // The path loaded last; empty before the first load.
    const QString& InputPath() const;
    // The prefix of screenshot files: the settings file's, else the program's folder when the
    // user may write there, else the user's picture folder (see ChoosePictureFolder).
    const QString& ImagePath() const { return pictureFolder_.Prefix; }

    // The export menu items: write the file beside InputPath and show the status in Text4.
    void WriteCsvFile();
    void WriteTlmFile();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildBottomRow();
    void BuildMenus();
    void BuildCommands();
    void RunStartup(const QString& programFolder);
    void SetTabOrder();
    void FinishLoad();
    // Shows `status` in Text4; `path`, when given, is the file path within it, which a line too
    // short for the whole status shortens first.
    void ShowStatus(const QString& status, const QString& path = QString());
    void Exit();
    bool TakesDrop(const QMimeData* data) const;

    const TelemetryProfile& profile_;
    RecordStore& store_;
    ViewerPlatform& platform_;
    const FieldGridLayout& layout_;
    std::string decimalSeparator_;

    QWidget* client_ = nullptr;
    FieldGrid* grid_ = nullptr;
    QLabel* timestampLabel_ = nullptr;
    FieldChart* chart_ = nullptr;
    RecordNavigator* navigator_ = nullptr;
    QPushButton* screenshotButton_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    QComboBox* daySelector_ = nullptr;
    DumpListModel* dumpLines_ = nullptr;
    std::unique_ptr<DayList> days_;
    WindowLoader* loader_ = nullptr;
    // The commands that wait while an open command loads its files.
    CommandBlocker waitingCommands_;
    OpenCommand* opener_ = nullptr;
    std::unique_ptr<ScreenshotCommand> screenshot_;
    RecordLinks* links_ = nullptr;
    AboutWindowHolder about_;

    int selectedField_ = 0;
    PictureFolder pictureFolder_;
    bool centred_ = false;
};

}  // namespace kelvra
