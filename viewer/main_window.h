// Form1, the viewer's working window: the field grid on its tab control, the timestamp label,
// the chart frame, the bottom row (screenshot button, status line, day selector, record box,
// navigator) and the menus. It owns SelectedField and ties the pieces together; the pieces get
// what they need passed in.
#pragma once

#include <QMainWindow>
#include <QString>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvra {

class FieldChart;
class FieldGrid;
class FieldGridLayout;
class RecordNavigator;
class ViewerPlatform;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window for `profile` and runs the start-up: InitFieldLabels, then the settings
    // file conf.ini of `programFolder` (ImagePath, the screenshot button). `store` (made at full
    // capacity) and `platform` must outlive the window. `decimalSeparator` is the user's.
    // Throws std::invalid_argument for a profile whose table has no window layout.
    MainWindow(const TelemetryProfile& profile, RecordStore& store, ViewerPlatform& platform,
               const QString& programFolder, const QString& decimalSeparator,
               QWidget* parent = nullptr);

    const TelemetryProfile& Profile() const { return profile_; }
    QWidget* ClientArea() const { return client_; }
    FieldGrid& Grid() const { return *grid_; }
    RecordNavigator& Navigator() const { return *navigator_; }
    FieldChart& Chart() const { return *chart_; }

    int SelectedField() const { return selectedField_; }
    // Selects `field`: frame caption (name, and " (unit)" when it has one), highlight, the
    // shown record's values, and the chart. Never marks the field's option button itself.
    void SelectField(int field);
    // Charts `field` over records 1 .. RecordCount, as bars or a line by Check1.
    void DrawFieldChart(int field);

    // Loads `path` through the core with the day selector's text as the day filter: InputPath
    // becomes `path` and the status line shows it; at the end the default field is selected,
    // its option marked and the navigator refreshed, also when the file couldn't be read.
    LoadSummary LoadFile(const QString& path);

    // The path loaded last; empty before the first load.
    const QString& InputPath() const { return inputPath_; }
    // The prefix of screenshot files, from the settings file or the program's folder.
    const QString& ImagePath() const { return imagePath_; }

    // The export menu items: write the file beside InputPath and show the status in Text4.
    void WriteCsvFile();
    void WriteTlmFile();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildBottomRow();
    void BuildMenus();
    void RunStartup(const QString& programFolder);
    void FinishLoad();
    void ShowStatus(const QString& status);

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
    QLineEdit* statusLine_ = nullptr;
    QComboBox* daySelector_ = nullptr;

    int selectedField_ = 0;
    QString inputPath_;
    QString imagePath_;
    bool centred_ = false;
};

}  // namespace kelvra
