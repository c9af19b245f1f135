// Form1, the viewer's working window: the field grid on its tab control SSTab1, the timestamp
// label Label3, the chart frame Frame1, the bottom row (the screenshot button Command1, the
// status line Text4, the day selector Combo1, the record box Text2, the navigator HScroll1) and
// the menus. It owns SelectedField and ties the pieces together; the pieces get what they need
// passed in.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "about/about_window_holder.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"
#include "open/command_blocker.h"
#include "screenshot/picture_folder.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kelvra {

class DayList;
class DumpListModel;
class ExportCommands;
class FieldChart;
class FieldGrid;
class FieldGridLayout;
class OpenCommand;
class RecordLinks;
class RecordNavigator;
class ScreenshotCommand;
class StatusLine;
class ViewerPlatform;
class WindowLimits;
class WindowLoader;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window for `profile` and runs the start-up: InitFieldLabels, then the settings
    // file conf.ini of `programFolder`, or the platform's system-wide one when that folder has
    // none (ImagePath, the screenshot button). `store` (made at full capacity) and `platform`
    // must outlive the window. `decimalSeparator` is the user's.
    // Throws std::invalid_argument for a profile whose table has no window layout.
    MainWindow(const TelemetryProfile& profile, RecordStore& store, ViewerPlatform& platform,
               const QString& programFolder, const QString& decimalSeparator,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's parts, for the program's start and for the benchmarks that drive them.
    FieldGrid& Grid() const { return *grid_; }
    RecordNavigator& Navigator() const { return *navigator_; }
    FieldChart& Chart() const { return *chart_; }
    DumpListModel& DumpLines() const { return *dumpLines_; }
    const DayList& Days() const { return *days_; }
    QComboBox* DaySelector() const { return daySelector_; }
    OpenCommand& Opener() const { return *opener_; }
    RecordLinks& Links() const { return *links_; }
    WindowLimits& FieldLimits() const { return *limits_; }

    int SelectedField() const { return selectedField_; }
    // Selects `field`: frame caption (name, and " (unit)" when it has one), highlight, the
    // shown record's values, and the chart. Never marks the field's option button itself.
    void SelectField(int field);
    // Charts `field` over records 1 .. RecordCount, as bars or a line by Check1, the bar/line
    // check box.
    void DrawFieldChart(int field);

    // The path loaded last; empty before the first load.
    const QString& InputPath() const;
    // The prefix of screenshot files: the settings file's, else the program's folder when the
    // user may write there, else the user's picture folder (see ChoosePictureFolder).
    const QString& ImagePath() const { return pictureFolder_.Prefix; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildBottomRow();
    void BuildMenus();
    void BuildCommands();
    // Reads the settings file; returns the limits file to read and whether the settings named it.
    std::pair<QString, bool> RunStartup(const QString& programFolder);
    void SetTabOrder();
    // Shows the excursion of `field` whose worst value is in `record`: the field's page, the
    // field selected, the navigator at the record.
    void ShowExcursion(int field, int record);
    // The day choice: reloads InputPath with the day selector's text. Waits (does nothing)
    // while an open command is loading its files.
    void ReloadForDay();
    // The window's finishing steps after every load: the default field selected and its option
    // marked, then RefreshNavigator.
    void FinishLoad();
    void Exit();

    const TelemetryProfile& profile_;
    RecordStore& store_;
    ViewerPlatform& platform_;
    const FieldGridLayout& layout_;
    std::string decimalSeparator_;

    QWidget* client_ = nullptr;
    FieldGrid* grid_ = nullptr;
    QLabel* timestampLabel_ = nullptr;  // Label3, the shown record's timestamp
    FieldChart* chart_ = nullptr;
    RecordNavigator* navigator_ = nullptr;
    QPushButton* screenshotButton_ = nullptr;  // Command1, "S"
    StatusLine* statusLine_ = nullptr;
    QComboBox* daySelector_ = nullptr;  // Combo1, the day selector
    DumpListModel* dumpLines_ = nullptr;
    std::unique_ptr<DayList> days_;
    WindowLoader* loader_ = nullptr;
    // The commands that wait while an open command loads its files.
    CommandBlocker waitingCommands_;
    OpenCommand* opener_ = nullptr;
    std::unique_ptr<ExportCommands> exports_;
    std::unique_ptr<ScreenshotCommand> screenshot_;
    RecordLinks* links_ = nullptr;
    WindowLimits* limits_ = nullptr;
    AboutWindowHolder about_;

    int selectedField_ = 0;
    PictureFolder pictureFolder_;
    bool centred_ = false;
};

}  // namespace kelvra
