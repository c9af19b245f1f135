/*
 * Builds the working window and routes events among its parts. The constructor makes the grid,
 * chart and navigator first, then the bottom row and menus, reads the settings, and only then
 * makes the loader, the commands and the limits, which are handed those widgets and settings.
 * After a load the loader signals FinishLoad, which evaluates the limits and selects the default
 * field. Grid clicks and chosen excursions also pass through SelectField, which brings caption,
 * highlight, values and chart to the same field. A shared blocker holds back commands while an
 * open command loads its files.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <stdexcept>

#include "chart/field_chart.h"
#include "dump_list/dump_list_model.h"
#include "export/export_commands.h"
#include "grid/field_grid.h"
#include "grid/field_grid_layout.h"
#include "kelvra/field_labels.h"
#include "kelvra/startup_settings.h"
#include "limits/limits_page.h"
#include "limits/window_limits.h"
#include "load/day_list.h"
#include "load/window_loader.h"
#include "look/window_fonts.h"
#include "look/window_icon.h"
#include "look/window_style.h"
#include "navigator/record_links.h"
#include "navigator/record_navigator.h"
#include "open/file_drop_opener.h"
#include "open/open_command.h"
#include "platform/native_path.h"
#include "platform/viewer_platform.h"
#include "screenshot/screenshot_command.h"
#include "widgets/keyboard_order.h"
#include "widgets/status_line.h"

namespace kelvra {
namespace {

// Called from the constructor's initializer list, so a table without a layout throws before any
// child widget is made.
const FieldGridLayout& LayoutOf(const TelemetryProfile& profile) {
    const FieldGridLayout* layout = FieldGridLayout::Find(profile.TableName);
    if (!layout) throw std::invalid_argument("no window layout for this telemetry table");
    return *layout;
}

// The settings functions take paths as std::string in native form; PathFromNative in RunStartup is
// the way back.
std::string ToLocalPath(const QString& path) {
    return PathToNative(path).toStdString();
}

// A borderless, read-only text box on the window's background.
void MakeBorderlessReadOnly(QLineEdit* box) {
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kWindowColour);
    box->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(const TelemetryProfile& profile, RecordStore& store,
                       ViewerPlatform& platform, const QString& programFolder,
                       const QString& decimalSeparator, QWidget* parent)
    : QMainWindow(parent),
      profile_(profile),
      store_(store),
      platform_(platform),
      layout_(LayoutOf(profile)),
      decimalSeparator_(decimalSeparator.toStdString()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(profile.WindowTitle.data(),
                                     static_cast<qsizetype>(profile.WindowTitle.size())));
    setWindowIcon(WindowIcon());
    // Fixed single border: minimize and close, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Font and palette are set before the children are made; child widgets inherit both unless
    // they set their own.
    setFont(WindowFont(8.25));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::Button, kWindowColour);
    setPalette(palette);

    const WindowGeometry& geometry = layout_.Geometry();
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(geometry.Client);
    setCentralWidget(client_);

    grid_ = new FieldGrid(profile_, layout_, client_);
    // A plain click starts afresh: fields added with Ctrl are cleared before SelectField draws, so
    // they do not appear beside the new field. chart_ is made further down, which is fine because
    // the handler runs only on a click.
    connect(grid_, &FieldGrid::FieldClicked, this, [this](int field) {
        chart_->ClearAddedFields();
        SelectField(field);
    });

    timestampLabel_ = new QLabel(client_);
    timestampLabel_->setObjectName(QStringLiteral("Label3"));
    timestampLabel_->setGeometry(geometry.Label3);
    timestampLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timestampLabel_->setFont(WindowFont(8.25, true));

    chart_ = new FieldChart(store_, decimalSeparator, client_);
    chart_->SetGeometry(geometry.Frame1, geometry.Chart, geometry.Check1);
    // The redraw goes through the window's DrawFieldChart, not the chart's own, so that links_
    // also hears of it.
    connect(chart_, &FieldChart::StyleToggled, this, [this] { DrawFieldChart(selectedField_); });
    // The chart asks for titles through a callback, so it gets the grid's present texts;
    // InitFieldLabels receives the grid only later, in RunStartup.
    chart_->SetFieldTitles([this](int f) {
        return FieldChart::FieldTitle{grid_->OptionCaption(f), grid_->UnitText(f)};
    });
    connect(grid_, &FieldGrid::FieldCtrlClicked, chart_, &FieldChart::ToggleAddedField);

    // Must exist before BuildBottomRow, which places the navigator's record box and scroll bar.
    navigator_ =
        new RecordNavigator(profile_, store_, *grid_, *timestampLabel_, decimalSeparator, client_);
    BuildBottomRow();
    BuildMenus();
    // The window takes its layout's size hint and can't be resized; the hint follows from the
    // fixed client area and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The order matters here. RunStartup fills pictureFolder_, which BuildCommands hands to the
    // screenshot command, and BuildCommands makes limits_, which reads the file that RunStartup
    // chose.
    const auto [limitsFile, limitsFileNamed] = RunStartup(programFolder);
    BuildCommands();
    limits_->ReadFile(limitsFile, limitsFileNamed);
    // A null pointer tells the chart that there are no limits.
    chart_->SetLimits(limits_->Fields().Empty() ? nullptr : &limits_->Fields());
}

// Defaulted here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions. Those members are destroyed before the child
// widgets, which the QWidget base deletes afterwards.
MainWindow::~MainWindow() = default;

void MainWindow::BuildBottomRow() {
    const WindowGeometry& geometry = layout_.Geometry();
    screenshotButton_ = new QPushButton(QStringLiteral("S"), client_);
    screenshotButton_->setObjectName(QStringLiteral("Command1"));
    screenshotButton_->setGeometry(geometry.Command1);

    statusLine_ = new StatusLine(client_);
    statusLine_->setGeometry(geometry.Text4);

    daySelector_ = new QComboBox(client_);
    daySelector_->setObjectName(QStringLiteral("Combo1"));
    daySelector_->setGeometry(geometry.Combo1);
    // Creates the line edit; lineEdit() below would return null without it.
    daySelector_->setEditable(true);
    daySelector_->setInsertPolicy(QComboBox::NoInsert);  // typing filters, it adds no entry
    // A typed text that equals an entry would otherwise count as picking it when the box is
    // left or Return is pressed; typing must start nothing.
    QObject::disconnect(daySelector_->lineEdit(), &QLineEdit::editingFinished, daySelector_,
                        nullptr);
    // Sets only the text shown and adds no entry to the list.
    daySelector_->setEditText(
        QString::fromUtf8(kAllDays.data(), static_cast<qsizetype>(kAllDays.size())));

    MakeBorderlessReadOnly(navigator_->RecordBox());
    navigator_->RecordBox()->setFocusPolicy(Qt::ClickFocus);  // Tab passes it by
    // Right-aligned, its text may come one pixel nearer the edges than Qt's default margin.
    navigator_->RecordBox()->setTextMargins(-1, 0, -1, 0);
    navigator_->RecordBox()->setGeometry(geometry.Text2);
    navigator_->ScrollBar()->setGeometry(geometry.HScroll1);
}

// The handlers capture `this` and read opener_ and exports_ when triggered. Both are still null at
// this point; BuildCommands sets them before the constructor ends.
void MainWindow::BuildMenus() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    fileMenu->setObjectName(QStringLiteral("MnuFile"));
    QAction* open = fileMenu->addAction(QStringLiteral("Open SQL File"));
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    connect(open, &QAction::triggered, this, [this] { opener_->Run(); });
    QAction* exit = fileMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    connect(exit, &QAction::triggered, this, &MainWindow::Exit);

    QMenu* exportMenu = menuBar()->addMenu(QStringLiteral("TLM File"));
    exportMenu->setObjectName(QStringLiteral("MnuSettings"));
    QAction* csv = exportMenu->addAction(QStringLiteral("Write CSV File"));
    csv->setObjectName(QStringLiteral("WriteCSVFile"));
    connect(csv, &QAction::triggered, this, [this] { exports_->WriteCsvFile(); });
    QAction* tlm = exportMenu->addAction(QStringLiteral("Write TLM File"));
    tlm->setObjectName(QStringLiteral("WriteTLMFile"));
    connect(tlm, &QAction::triggered, this, [this] { exports_->WriteTlmFile(); });

    // Menus drop down as windows of their own, which take no font from the window.
    for (QMenu* menu : {fileMenu, exportMenu}) menu->setFont(menuBar()->font());

    QAction* info = menuBar()->addAction(QStringLiteral("Info"));
    info->setObjectName(QStringLiteral("MnuInfo"));
    connect(info, &QAction::triggered, this, [this] { about_.Show(); });

    // Exit and Info are left out, so they stay usable while files load. The day selector joins in
    // BuildCommands.
    waitingCommands_.Add(open);
    waitingCommands_.Add(csv);
    waitingCommands_.Add(tlm);
}

// Makes the parts in order of need: the dump list model and day list go into the loader, and the
// loader goes into the opener, exports, screenshot and links. SetTabOrder needs limits_ for its
// page, and the drop opener needs opener_, so these two come last.
void MainWindow::BuildCommands() {
    QListView* dumpList = grid_->DumpList();
    dumpLines_ = new DumpListModel(this);
    dumpLines_->SetFont(dumpList->font());
    dumpList->setModel(dumpLines_);

    days_ = std::make_unique<DayList>(daySelector_);
    loader_ = new WindowLoader(profile_, store_, *dumpLines_, *days_, *daySelector_, *statusLine_,
                               QString::fromStdString(decimalSeparator_), this);
    connect(loader_, &WindowLoader::LoadFinished, this, &MainWindow::FinishLoad);
    // A pick from the list (or a step with the arrow keys) reloads; typing starts nothing.
    connect(daySelector_, &QComboBox::activated, this, &MainWindow::ReloadForDay);
    waitingCommands_.Add(daySelector_);

    opener_ = new OpenCommand(profile_, *grid_, store_, platform_, *loader_, *statusLine_,
                              waitingCommands_, this);
    exports_ = std::make_unique<ExportCommands>(profile_, store_, *grid_, *timestampLabel_,
                                                *loader_, *statusLine_, decimalSeparator_);

    screenshot_ = std::make_unique<ScreenshotCommand>(platform_, *client_, *chart_->BarsCheck(),
                                                      *screenshotButton_, *statusLine_, *loader_,
                                                      pictureFolder_);
    connect(screenshotButton_, &QPushButton::clicked, this, [this] { screenshot_->Run(); });

    links_ = new RecordLinks(profile_, store_, *chart_, *navigator_, *dumpList, *dumpLines_,
                             *loader_, *statusLine_, decimalSeparator_, this);

    limits_ = new WindowLimits(profile_, store_, *grid_, *navigator_->ScrollBar(), *statusLine_,
                               decimalSeparator_, layout_.Geometry().List1, this);
    connect(navigator_, &RecordNavigator::RecordShown, limits_, &WindowLimits::ShowRecord);
    connect(limits_, &WindowLimits::ExcursionChosen, this, &MainWindow::ShowExcursion);
    // The loader was made before limits_, so it reaches the limits through these two callbacks:
    // one supplies a note for the status line, the other passes on the slot of a stored record.
    loader_->SetCountNote([this] { return limits_->StatusNote(); });
    loader_->SetStoredRecordWatch([this](int slot) { limits_->CheckStoredRecord(slot); });
    SetTabOrder();
    new FileDropOpener(*this, *opener_);
}

// Needs the grid and the screenshot button, but none of the commands. The returned flag is true
// only when the settings gave a limits path; with an empty LimitsPath the file is the one
// ChooseLimitsFile settled on and the flag is false.
std::pair<QString, bool> MainWindow::RunStartup(const QString& programFolder) {
    InitFieldLabels(profile_, *grid_, store_);
    const StartupSettings settings =
        ReadSettingsFile(ToLocalPath(programFolder), ToLocalPath(platform_.SystemSettingsFile()));
    const std::string limitsFile = ChooseLimitsFile(settings, ToLocalPath(programFolder),
                                                    ToLocalPath(platform_.SystemLimitsFile()));
    pictureFolder_ = ChoosePictureFolder(settings, programFolder, platform_);
    switch (settings.Screenshot) {
        case ScreenshotButton::Shown:
            screenshotButton_->setVisible(true);
            break;
        case ScreenshotButton::Hidden:
            screenshotButton_->setVisible(false);
            break;
        // The button stays as BuildBottomRow left it, which means it appears with the window.
        case ScreenshotButton::Unchanged:
            break;
    }
    return {PathFromNative(
                QByteArrayView(limitsFile.data(), static_cast<qsizetype>(limitsFile.size()))),
            !settings.LimitsPath.empty()};
}

void MainWindow::SetTabOrder() {
    // As the eye reads: the grid, "B", then the bottom row from left to right.
    std::vector<QWidget*> chain = grid_->TabChain();
    chain.push_back(limits_->Page().List());
    for (QWidget* widget :
         {static_cast<QWidget*>(chart_->BarsCheck()), static_cast<QWidget*>(screenshotButton_),
          static_cast<QWidget*>(statusLine_), static_cast<QWidget*>(daySelector_),
          static_cast<QWidget*>(navigator_->ScrollBar())}) {
        chain.push_back(widget);
    }
    // setTabOrder links two widgets at a time, so a chain A, B, C takes the calls (A, B) and (B,
    // C). Starting at 1 also copes with a chain of a single widget.
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
    std::vector<KeyboardOrder::Companion> companions = grid_->ValueBoxesWithOptions();
    // The record box takes focus by click only and is not in the chain, so it is given with the
    // day selector as its companion.
    companions.emplace_back(navigator_->RecordBox(), daySelector_);
    new KeyboardOrder(chain, grid_->OptionsByRows(), std::move(companions), this);
}

// Centres the window on its first show only; later show events, such as after minimizing, leave it
// where the user put it. The frame's size is used because move() places the frame: on a 1920 x
// 1080 area at 0,0 the centre is (959, 539), so an 800 x 600 frame goes to (559, 239).
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = frameGeometry().size();
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// limits_ learns the field before ShowRecord runs, because it listens to the navigator's
// RecordShown and should then work with the new field. A field without a cell in the grid leaves
// the frame's caption as it was. The option button is left to the caller, as ShowExcursion and
// FinishLoad show.
void MainWindow::SelectField(int field) {
    selectedField_ = field;
    if (limits_) limits_->SetSelectedField(field);
    if (grid_->HasCell(field)) {
        const QString name = grid_->OptionCaption(field);
        const QString unit = grid_->UnitText(field);
        chart_->SetCaption(unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + ')');
    }
    grid_->Highlight(field);
    navigator_->ShowRecord();
    DrawFieldChart(field);
}

void MainWindow::DrawFieldChart(int field) {
    chart_->DrawFieldChart(field);
    // Told after the drawing, so that links_ finds the new chart in place. The pointer is null
    // until BuildCommands has made it.
    if (links_) links_->ChartDrawn(field);
}

void MainWindow::ReloadForDay() {
    if (waitingCommands_.IsBlocking()) return;
    loader_->LoadInputPath();
}

const QString& MainWindow::InputPath() const {
    return loader_->InputPath();
}

// The scroll bar is set last. If it already stands at `record`, setValue signals no change, but
// SelectField has by then shown that record for the new field. Unlike a grid click, this does not
// clear the added fields.
void MainWindow::ShowExcursion(int field, int record) {
    grid_->ShowPageOf(field);
    SelectField(field);
    grid_->CheckOption(field);
    navigator_->ScrollBar()->setValue(record);
}

// The limits are evaluated first, so that selecting the field and showing its values work with
// results for the records just loaded.
void MainWindow::FinishLoad() {
    limits_->Evaluate();
    SelectField(profile_.DefaultField);
    grid_->CheckOption(profile_.DefaultField);
    navigator_->RefreshNavigator();
    links_->MarkShownRecord();
    // Whatever the boxes showed came from an earlier file.
    if (store_.RecordCount() == 0) navigator_->ShowNoRecord();
}

// closeAllWindows sends this window a closeEvent, which ends the converter and calls Stop a second
// time, so Stop must bear being repeated.
void MainWindow::Exit() {
    // No further file of a running open is loaded, and the About window goes too.
    opener_->Stop();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

// Runs for the close box as well as for Exit, so whatever must end with the window belongs here.
void MainWindow::closeEvent(QCloseEvent* event) {
    opener_->Stop();
    screenshot_->EndConverter();
    QMainWindow::closeEvent(event);
}

}  // namespace kelvra
