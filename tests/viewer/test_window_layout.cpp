// The window as each viewer opens it: size, tabs, controls at their places, the field grid
// with its gaps and its unseen cells, menus and the state before any load.
#include <qcustomplot.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "chart/field_chart.h"
#include "grid/field_grid.h"
#include "grid/field_grid_layout.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::ViewerHarness;

namespace {

// Opens each telemetry viewer's main window through ViewerHarness and checks what stands in it
// against figures written down here. Expected places are given in twips, turned into pixels by
// Twips, and compared with the rectangle RectIn measures for a widget found by its object name.
// Data slots name a profile by its short name, which must be one FindProfile knows, and each test
// run builds its own viewer, so no state passes from one to the next. Tests that measure or draw
// call Show first and make a tab page current before looking at its controls, while those that
// only read texts or count children may skip that.
const kelvra::TelemetryProfile& ProfileNamed(const QString& name) {
    return *kelvra::FindProfile(name.toStdString());
}

// A rectangle given in twips, as the window's layout states it.
QRect Twips(int x, int y, int width, int height) {
    // One pixel is 15 twips here, so a width of 10095 becomes 673. The division drops remainders;
    // the figures passed in this file are multiples of 15, and a new one should be too, or it
    // loses a fraction of a pixel.
    return {x / 15, y / 15, width / 15, height / 15};
}

// The length goes along explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where `widget` stands within `ancestor`.
QRect RectIn(const QWidget* widget, const QWidget* ancestor) {
    // mapTo needs `ancestor` to be a real parent, direct or not, of `widget`. Containers between
    // the two do not matter: the result is in the ancestor's own coordinates.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot with a partner ending in _data
// runs once for each row that partner adds, the others once. QFETCH finds a column by its name and
// type, so both must agree with addColumn.
class WindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void windowGeometry_data();
    void windowGeometry();
    void tabsOfEachProfile_data();
    void tabsOfEachProfile();
    void tabStripLeavesFirstRowFree_data();
    void tabStripLeavesFirstRowFree();
    void gridCells_data();
    void gridCells();
    void highFreqRow19HasNoFirstColumn();
    void unseenCells_data();
    void unseenCells();
    void everyFieldHasOneCell_data();
    void everyFieldHasOneCell();
    void unitsOfEachProfile_data();
    void unitsOfEachProfile();
    void dumpListOnItsPage_data();
    void dumpListOnItsPage();
    void stateBeforeFirstLoad();
    void looksOfTheDesign_data();
    void looksOfTheDesign();
    void menus();
    void windowIsCentredAtFirstShow();
    void exitEndsTheProgram();
};

// Everything below the tab control moves with its height. In each row Label3 starts 105 twips
// under the tabs, Frame1 240 under the top of Label3, and the bottom row 105 under the end of
// Frame1. For EPS: the tabs end at 3375, then come 3480, 3720 and, as the frame ends at 7815,
// 7920. A change to one figure usually means changing those after it.
void WindowLayoutTest::windowGeometry_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("tabs");
    QTest::addColumn<QRect>("label3");
    QTest::addColumn<QRect>("frame1");
    // Unlike the rectangles, this stays in twips, because the test passes it through Twips itself.
    QTest::addColumn<int>("bottomRow");
    QTest::addColumn<QRect>("text4");
    QTest::addColumn<QRect>("combo1");
    QTest::addColumn<QRect>("text2");

    // Values must be streamed in the order of the columns above. The client area holds the whole
    // bottom row: it starts at 10080 / 15 = 672, and its tallest control, HScroll1 with 25 pixels,
    // ends at 697 of 701.
    QTest::newRow("HighFreq") << "highfreq" << QSize(688, 701) << Twips(120, 120, 10095, 5415)
                              << Twips(6960, 5640, 3255, 255) << Twips(120, 5880, 10095, 4095)
                              << 10080 << Twips(720, 10080, 5295, 285)
                              << Twips(6240, 10080, 1215, 315) << Twips(7560, 10080, 1215, 285);
    QTest::newRow("ADCS") << "adcs" << QSize(687, 667) << Twips(120, 120, 10095, 4935)
                          << Twips(6840, 5160, 3255, 255) << Twips(120, 5400, 10095, 4095) << 9600
                          << Twips(720, 9600, 5775, 285) << Twips(6600, 9600, 1215, 315)
                          << Twips(7920, 9600, 855, 285);
    QTest::newRow("EPS") << "eps" << QSize(689, 557) << Twips(120, 120, 10095, 3255)
                         << Twips(6960, 3480, 3255, 255) << Twips(120, 3720, 10095, 4095) << 7920
                         << Twips(720, 7920, 5775, 285) << Twips(6600, 7920, 1215, 315)
                         << Twips(7920, 7920, 855, 285);
}

// Compares the outer window first, then each control in client coordinates, and last ties the
// height of the tab control to the number of grid rows.
void WindowLayoutTest::windowGeometry() {
    QFETCH(QString, profile);
    QFETCH(QSize, client);
    QFETCH(QRect, tabs);
    QFETCH(QRect, label3);
    QFETCH(QRect, frame1);
    QFETCH(int, bottomRow);
    QFETCH(QRect, text4);
    QFETCH(QRect, combo1);
    QFETCH(QRect, text2);

    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.windowTitle(), Text(viewer.Profile().WindowTitle));
    // The comparison above takes its expected title from the profile, so it would still pass if
    // the trailing spaces were lost there. This check pins them.
    QVERIFY(window.windowTitle().endsWith(QStringLiteral("   ")));

    // All places are measured from the client area, which starts right under the menu bar;
    // measured from the window they would be off by the bar's height.
    QWidget* clientArea = ClientAreaOf(window);
    QCOMPARE(clientArea->size(), client);
    QCOMPARE(clientArea->mapTo(&window, QPoint(0, 0)).y(), window.menuBar()->height());
    // Fixed size, no maximize button.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // The menu bar takes its height on top of the client size, so the client area keeps its stated
    // size whatever the bar's font makes of it.
    QCOMPARE(window.size(), QSize(client.width(), client.height() + window.menuBar()->height()));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);

    // A missing widget gives an empty rectangle, so the comparison fails with a message instead of
    // the test crashing on a null pointer.
    auto rectOf = [&](const QString& name) {
        QWidget* widget = viewer.Find<QWidget>(name);
        return widget ? RectIn(widget, clientArea) : QRect();
    };
    QCOMPARE(rectOf(QStringLiteral("SSTab1")), tabs);
    QCOMPARE(rectOf(QStringLiteral("Label3")), label3);
    QCOMPARE(rectOf(QStringLiteral("Frame1")), frame1);
    // The chart's place is stated relative to Frame1, so it is shifted by the frame's corner. For
    // HighFreq that is (8, 16) moved by (8, 392), giving (16, 408).
    QCOMPARE(rectOf(QStringLiteral("MSChart1")),
             Twips(120, 240, 9855, 3735).translated(frame1.topLeft()));
    QCOMPARE(rectOf(QStringLiteral("Check1")),
             Twips(9600, 3720, 375, 255).translated(frame1.topLeft()));
    // Command1 and HScroll1 differ between profiles only in their height on the window, so
    // bottomRow is all they need from the data.
    QCOMPARE(rectOf(QStringLiteral("Command1")), Twips(120, bottomRow, 495, 315));
    QCOMPARE(rectOf(QStringLiteral("Text4")), text4);
    QCOMPARE(rectOf(QStringLiteral("Combo1")), combo1);
    QCOMPARE(rectOf(QStringLiteral("Text2")), text2);
    QCOMPARE(rectOf(QStringLiteral("HScroll1")), Twips(8880, bottomRow, 1335, 375));
    // The tab control's height follows from the tallest page: 480 + 240 (R - 1) + 375 twips.
    const int rows = kelvra::FieldGridLayout::Find(viewer.Profile().TableName)->TallestPageRows();
    // HighFreq with 20 rows: 480 + 240 * 19 + 375 = 5415 twips, or 361 pixels. By the same sum the
    // expected heights of ADCS and EPS stand for 18 and 11 rows.
    QCOMPARE(tabs.height(), (480 + 240 * (rows - 1) + 375) / 15);
}

void WindowLayoutTest::tabsOfEachProfile_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("HighFreq") << "highfreq"
                              << QStringList{"HighFreq #1", "HighFreq #2", "Dump", "Limits"};
    QTest::newRow("ADCS") << "adcs" << QStringList{"ADCS", "Dump", "Limits"};
    QTest::newRow("EPS") << "eps" << QStringList{"EPS", "Dump", "Limits"};
}

// Compares the captions as one list, so a tab that is missing, added or out of order fails, and
// checks that the window opens on the first tab.
void WindowLayoutTest::tabsOfEachProfile() {
    QFETCH(QString, profile);
    QFETCH(QStringList, captions);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i) shown << tabs->tabText(i);
    QCOMPARE(shown, captions);
    QCOMPARE(tabs->currentIndex(), 0);
    // All tabs in one row: the strip is no taller than one tab.
    QVERIFY(tabs->tabBar()->height() <= tabs->tabBar()->tabRect(0).height() + 2);
}

// everyFieldHasOneCell_data and looksOfTheDesign_data call this too, so a row or column added here
// reaches those tests as well.
void WindowLayoutTest::tabStripLeavesFirstRowFree_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("HighFreq") << "highfreq";
    QTest::newRow("ADCS") << "adcs";
    QTest::newRow("EPS") << "eps";
}

// The first grid row starts 480 twips, that is 32 pixels, below the top of the tab control. Both
// the page's top edge and the tab strip have to leave that row free, or its cells would be cut off
// or covered.
void WindowLayoutTest::tabStripLeavesFirstRowFree() {
    QFETCH(QString, profile);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
        // A page that has never been current may not have been laid out yet, so each is brought to
        // the front before it is measured.
        tabs->setCurrentIndex(page);
        QVERIFY(tabs->widget(page)->mapTo(tabs, QPoint(0, 0)).y() <= 32);
    }
    QVERIFY(tabs->tabBar()->geometry().bottom() < 32);
}

// Pages count from 0, as QTabWidget does, but rows and columns from 1.
void WindowLayoutTest::gridCells_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Cells follow no index order: a sample from every profile, page and column.
    QTest::newRow("HighFreq 0") << "highfreq" << 0 << 0 << 1 << 1;
    QTest::newRow("HighFreq 14") << "highfreq" << 14 << 0 << 5 << 3;
    QTest::newRow("HighFreq 26") << "highfreq" << 26 << 0 << 7 << 1;
    QTest::newRow("HighFreq 15") << "highfreq" << 15 << 0 << 10 << 3;
    QTest::newRow("HighFreq 30") << "highfreq" << 30 << 0 << 15 << 3;
    QTest::newRow("HighFreq 45") << "highfreq" << 45 << 0 << 20 << 3;
    QTest::newRow("HighFreq 47") << "highfreq" << 47 << 0 << 20 << 1;
    QTest::newRow("HighFreq 72") << "highfreq" << 72 << 1 << 1 << 1;
    QTest::newRow("HighFreq 60") << "highfreq" << 60 << 1 << 5 << 3;
    QTest::newRow("HighFreq 115") << "highfreq" << 115 << 1 << 16 << 2;
    QTest::newRow("HighFreq 114") << "highfreq" << 114 << 1 << 16 << 3;
    QTest::newRow("HighFreq 106") << "highfreq" << 106 << 1 << 19 << 2;
    QTest::newRow("HighFreq 105") << "highfreq" << 105 << 1 << 19 << 3;
    QTest::newRow("ADCS 3") << "adcs" << 3 << 0 << 1 << 1;
    QTest::newRow("ADCS 25") << "adcs" << 25 << 0 << 6 << 2;
    QTest::newRow("ADCS 35") << "adcs" << 35 << 0 << 10 << 1;
    QTest::newRow("ADCS 36") << "adcs" << 36 << 0 << 12 << 1;
    QTest::newRow("ADCS 56") << "adcs" << 56 << 0 << 18 << 3;
    QTest::newRow("EPS 3") << "eps" << 3 << 0 << 1 << 1;
    QTest::newRow("EPS 12") << "eps" << 12 << 0 << 4 << 1;
    QTest::newRow("EPS 33") << "eps" << 33 << 0 << 10 << 3;
    QTest::newRow("EPS 30") << "eps" << 30 << 0 << 11 << 3;
}

// Finds the three widgets of a cell by the field's index, then works out from row and column where
// they must stand. HighFreq 14, in row 5 and column 3, has x = 6840 and y = 480 + 240 * 4 = 1440,
// so its option button stands at (456, 96), its value at (584, 96) and its unit at (640, 96).
void WindowLayoutTest::gridCells() {
    QFETCH(QString, profile);
    QFETCH(int, field);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, column);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    // Only controls on the current page count as visible, so this has to come before the isVisible
    // check.
    tabs->setCurrentIndex(page);
    const QString index = QString::number(field);
    auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_") + index);
    auto* value = viewer.Find<QLineEdit>(QStringLiteral("Text1_") + index);
    auto* unit = viewer.Find<QLabel>(QStringLiteral("Label2_") + index);
    // QVERIFY leaves the test on failure, which keeps the lines below from using a null pointer.
    QVERIFY(option && value && unit);
    QVERIFY(tabs->widget(page)->isAncestorOf(option));
    QVERIFY(option->isVisible());
    QCOMPARE(option->text(), Text(viewer.Profile().FieldNames[field]));

    // The left edges of the three columns in twips; `column` must be 1, 2 or 3.
    const int x = std::array{120, 3480, 6840}[column - 1];
    const int y = 480 + 240 * (row - 1);
    // Places are relative to the tab control, not to the page, so they do not depend on how far
    // the style insets the page.
    QCOMPARE(RectIn(option, tabs), Twips(x, y, 1815, 255));
    QCOMPARE(RectIn(value, tabs), Twips(x + 1920, y, 735, 285));
    QCOMPARE(RectIn(unit, tabs), Twips(x + 2760, y, 375, 255));
}

// Goes over the cells actually on the second page instead of asking for known fields, so an
// unexpected cell in the gap would be noticed as well.
void WindowLayoutTest::highFreqRow19HasNoFirstColumn() {
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(1);
    // Row 19 lies 18 steps below the first: (480 + 4320) / 15 = 320 pixels.
    const int row19 = (480 + 240 * 18) / 15;
    int cellsOnRow19 = 0;
    for (QRadioButton* option : tabs->widget(1)->findChildren<QRadioButton*>()) {
        const QRect rect = RectIn(option, tabs);
        if (rect.y() != row19) continue;
        ++cellsOnRow19;
        // The first column's option buttons start at x = 8.
        QVERIFY2(rect.x() != 120 / 15, qPrintable(option->objectName()));
    }
    // Without the count the test would also pass if the loop met no cell on this row. The two
    // expected are those of fields 106 and 105, in columns 2 and 3.
    QCOMPARE(cellsOnRow19, 2);
    // Value 116 has no cell at all.
    QVERIFY(!viewer.Find<QRadioButton>(QStringLiteral("Option1_116")));
    QVERIFY(!viewer.Find<QLineEdit>(QStringLiteral("Text1_116")));
}

// HighFreq has no row here: its field 0 is an ordinary cell on the first page, as gridCells
// checks.
void WindowLayoutTest::unseenCells_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("ADCS") << "adcs";
    QTest::newRow("EPS") << "eps";
}

// Fields 0 to 2 have their widgets like the others, but as part of the client area outside the tab
// control, placed below its lower edge. They start at 10920 / 15 = 728 pixels, while the client
// area is 667 high for ADCS and 557 for EPS.
void WindowLayoutTest::unseenCells() {
    QFETCH(QString, profile);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    QWidget* client = ClientAreaOf(viewer.Window());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    const QStringList names{"Sys_ID", "RT_Packet_ID", "DATE"};
    // Each lies 120 twips to the right of the matching column on the tab pages. The distances to
    // value and unit, 1920 and 2760, are the same as there.
    const int optionX[] = {240, 3600, 6960};
    for (int field = 0; field < 3; ++field) {
        const QString index = QString::number(field);
        auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_") + index);
        auto* value = viewer.Find<QLineEdit>(QStringLiteral("Text1_") + index);
        auto* unit = viewer.Find<QLabel>(QStringLiteral("Label2_") + index);
        QVERIFY(option && value && unit);
        // Inside a tab page they would be hidden and shown with that page and would need other
        // coordinates.
        QVERIFY(!tabs->isAncestorOf(option));
        QCOMPARE(option->text(), names[field]);
        QCOMPARE(RectIn(option, client), Twips(optionX[field], 10920, 1815, 255));
        QCOMPARE(RectIn(value, client), Twips(optionX[field] + 1920, 10920, 735, 285));
        QCOMPARE(RectIn(unit, client), Twips(optionX[field] + 2760, 10920, 375, 255));
        // Below the client area: nothing of them can be seen, clicked or tabbed to.
        QVERIFY(!client->rect().intersects(RectIn(option, client)));
        QVERIFY(!client->rect().intersects(RectIn(value, client)));
        // Being out of sight does not keep a widget from taking the keyboard focus, so the policy
        // has to rule it out.
        QCOMPARE(option->focusPolicy(), Qt::NoFocus);
        QCOMPARE(value->focusPolicy(), Qt::NoFocus);
    }
}

void WindowLayoutTest::everyFieldHasOneCell_data() {
    tabStripLeavesFirstRowFree_data();
}

// Compares the widgets in the window with the layout table. The window is never shown here, so the
// cells have to exist before its first show.
void WindowLayoutTest::everyFieldHasOneCell() {
    QFETCH(QString, profile);
    ViewerHarness viewer(ProfileNamed(profile));
    const kelvra::TelemetryProfile& telemetry = viewer.Profile();
    // Counts all radio buttons in the window, so one added for another purpose would break this
    // too.
    QCOMPARE(viewer.Window().findChildren<QRadioButton*>().size(), telemetry.FieldCount);
    QCOMPARE(viewer.Window().Grid().CellCount(), telemetry.FieldCount);
    // No two cells share a place.
    const kelvra::FieldGridLayout* layout = kelvra::FieldGridLayout::Find(telemetry.TableName);
    QVERIFY(layout);
    QSet<QString> places;
    for (int field = 0; field < telemetry.FieldCount; ++field) {
        const QString index = QString::number(field);
        // findChildren instead of Find: a second widget with the same name would go unnoticed if
        // only one were asked for.
        QCOMPARE(
            viewer.Window().findChildren<QRadioButton*>(QStringLiteral("Option1_") + index).size(),
            1);
        QCOMPARE(viewer.Window().findChildren<QLineEdit*>(QStringLiteral("Text1_") + index).size(),
                 1);
        QCOMPARE(viewer.Window().findChildren<QLabel*>(QStringLiteral("Label2_") + index).size(),
                 1);
        // Unseen fields need a place in the table as well, distinct from all others, since the
        // loop leaves none out.
        const std::optional<kelvra::CellPlace> place = layout->Place(field);
        QVERIFY(place);
        // Page, row and column joined with slashes, so 1/16/2 and 11/6/2 stay different keys.
        const QString key =
            QStringLiteral("%1/%2/%3").arg(place->Page).arg(place->Row).arg(place->Column);
        QVERIFY2(!places.contains(key), qPrintable(key));
        places.insert(key);
    }
}

// An empty unit means that the label exists but shows nothing; a missing label fails the test.
void WindowLayoutTest::unitsOfEachProfile_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("unit");
    QTest::newRow("HighFreq 26 none") << "highfreq" << 26 << "";
    QTest::newRow("HighFreq 86 none") << "highfreq" << 86 << "";
    QTest::newRow("ADCS 25 C") << "adcs" << 25 << "C";
    QTest::newRow("ADCS 24 none") << "adcs" << 24 << "";
    QTest::newRow("EPS 8 mV") << "eps" << 8 << "mV";
    QTest::newRow("EPS 19 mA") << "eps" << 19 << "mA";
    QTest::newRow("EPS 20 none") << "eps" << 20 << "";
    QTest::newRow("EPS 27 none") << "eps" << 27 << "";
    QTest::newRow("EPS 28 C") << "eps" << 28 << "C";
}

void WindowLayoutTest::unitsOfEachProfile() {
    QFETCH(QString, profile);
    QFETCH(int, field);
    QFETCH(QString, unit);
    ViewerHarness viewer(ProfileNamed(profile));
    auto* label = viewer.Find<QLabel>(QStringLiteral("Label2_%1").arg(field));
    QVERIFY(label);
    QCOMPARE(label->text(), unit);
}

// The rectangles are relative to the tab control. In ADCS and EPS the list starts at 360 / 15 = 24
// pixels, higher than the first grid row at 32, so it leaves less room for the tab strip than the
// cells do.
void WindowLayoutTest::dumpListOnItsPage_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QRect>("list");
    QTest::newRow("HighFreq") << "highfreq" << Twips(120, 480, 9855, 4740);
    QTest::newRow("ADCS") << "adcs" << Twips(120, 360, 9855, 4545);
    QTest::newRow("EPS") << "eps" << Twips(120, 360, 9855, 2790);
}

void WindowLayoutTest::dumpListOnItsPage() {
    QFETCH(QString, profile);
    QFETCH(QRect, list);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    auto* dump = viewer.Find<QListView>(QStringLiteral("List1"));
    QVERIFY(dump);
    // The page is looked up from the list itself because its number varies: Dump is the third tab
    // in HighFreq but the second in ADCS and EPS.
    const int dumpPage = kelvra::test::TabPageHolding(viewer.Window(), dump);
    QCOMPARE(tabs->tabText(dumpPage), QStringLiteral("Dump"));
    tabs->setCurrentIndex(dumpPage);
    QVERIFY(dump->isVisible());
    QCOMPARE(RectIn(dump, tabs), list);
    // Monospaced: narrow and wide letters take the same room.
    const QFontMetrics metrics(dump->font());
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

// Shows a window whose store holds no records and checks that every control has its starting text,
// state and colour.
void WindowLayoutTest::stateBeforeFirstLoad() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // Comes before Show, so that the window already meets an empty store when it opens.
    viewer.Store().SetRecordCount(0);
    QVERIFY(viewer.Show());
    for (QRadioButton* option : viewer.Window().findChildren<QRadioButton*>()) {
        QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
        QVERIFY(!option->text().isEmpty());
    }
    for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
        auto* box = viewer.Find<QLineEdit>(QStringLiteral("Text1_%1").arg(field));
        QVERIFY(box->text().isEmpty());
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->palette().color(QPalette::Base), QColor(240, 240, 240));
    }
    QCOMPARE(viewer.Window().palette().color(QPalette::Window), QColor(240, 240, 240));
    QCOMPARE(viewer.Find<QGroupBox>(QStringLiteral("Frame1"))->title(), QString());
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(), QString());
    // The alignment also carries vertical flags; masking with AlignRight leaves only the one of
    // interest.
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->alignment() & Qt::AlignRight,
             Qt::AlignRight);
    QVERIFY(viewer.Find<QLabel>(QStringLiteral("Label3"))->font().bold());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(), QString());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(), QString());
    QVERIFY(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->isReadOnly());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->palette().color(QPalette::Text),
             QColor(128, 128, 128));
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->alignment() & Qt::AlignRight,
             Qt::AlignRight);
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isChecked());
    QCOMPARE(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->text(), QStringLiteral("B"));
    QCOMPARE(viewer.Find<QPushButton>(QStringLiteral("Command1"))->text(), QStringLiteral("S"));
    auto* days = viewer.Find<QComboBox>(QStringLiteral("Combo1"));
    QVERIFY(days->isEditable());
    // The text stands in the edit field alone: the list has no items yet, which works only because
    // the combo box is editable.
    QCOMPARE(days->currentText(), QStringLiteral("all days"));
    QCOMPARE(days->count(), 0);
    auto* navigator = viewer.Find<QScrollBar>(QStringLiteral("HScroll1"));
    // Positions count from 1, and the scroll bar keeps that minimum even with no records.
    QCOMPARE(navigator->minimum(), 1);
    QCOMPARE(navigator->value(), 1);
    // Without tracking, dragging the slider reports a new value only when it is released, not at
    // each step on the way.
    QVERIFY(!navigator->hasTracking());
    QCOMPARE(viewer.Find<QCustomPlot>(QStringLiteral("MSChart1"))->toolTip(),
             QStringLiteral("graphical value"));
    // Field 0 counts as selected although no option button is checked, so the two must not be
    // taken for the same thing.
    QCOMPARE(viewer.Window().SelectedField(), 0);
    QCOMPARE(viewer.Window().InputPath(), QString());
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
}

void WindowLayoutTest::looksOfTheDesign_data() {
    tabStripLeavesFirstRowFree_data();
}

// Colours and places measured on the drawn window, as a user sees it.
void WindowLayoutTest::looksOfTheDesign() {
    // Each check grabs a widget as an image and reads single pixels, so the probed spots must stay
    // clear of text and borders. Moving a control or changing a size may need a new spot.
    QFETCH(QString, profile);
    ViewerHarness viewer(ProfileNamed(profile));
    QVERIFY(viewer.Show());
    const QColor buttonFace(240, 240, 240);
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));

    // Pages, their option buttons and unit labels stand on the button face.
    const QImage page = tabs->currentWidget()->grab().toImage();
    QCOMPARE(QColor(page.pixel(page.width() - 4, page.height() - 4)), buttonFace);
    // Field 3 is the first one on a tab page in ADCS and EPS, where fields 0 to 2 stand below the
    // window.
    auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_3"));
    const QImage optionImage = option->grab().toImage();
    QCOMPARE(QColor(optionImage.pixel(optionImage.width() - 2, 1)), buttonFace);
    auto* unit = viewer.Find<QLabel>(QStringLiteral("Label2_3"));
    QCOMPARE(QColor(unit->grab().toImage().pixel(unit->width() - 2, 1)), buttonFace);

    // Check1, the bar/line check box, covers the chart's corner with the button face.
    auto* check = viewer.Find<QCheckBox>(QStringLiteral("Check1"));
    const QImage checkImage = check->grab().toImage();
    QCOMPARE(QColor(checkImage.pixel(checkImage.width() - 1, checkImage.height() - 1)), buttonFace);

    // The chart frame Frame1's top border runs through the middle of its caption band, caption or
    // not.
    auto* frame = viewer.Find<QGroupBox>(QStringLiteral("Frame1"));
    // The band is 240 / 15 = 16 pixels high, the distance from the frame's top to the chart, so
    // the border is expected at y = 8.
    const int band = Twips(120, 240, 0, 0).y();
    for (const QString& caption : {QString(), QStringLiteral("panel_temp_Yminus")}) {
        frame->setTitle(caption);
        const QImage frameImage = frame->grab().toImage();
        // Far to the right, so that the longer caption does not cover the border at this spot.
        const int x = frameImage.width() - 20;
        QVERIFY2(QColor(frameImage.pixel(x, band / 2)) != buttonFace, qPrintable(caption));
        // No line below it either, between the chart's right edge and the frame's.
        const int besideChart = frameImage.width() - 5;
        // Runs from y = 10, just under the border, to y = 27, well past the top of the chart at
        // 16.
        for (int y = band / 2 + 2; y < band + 12; ++y) {
            QVERIFY2(QColor(frameImage.pixel(besideChart, y)) == buttonFace,
                     qPrintable(QStringLiteral("%1 at y %2").arg(caption).arg(y)));
        }
    }

    // The tab strip hides no part of the Dump list or the Limits page.
    for (const char* name : {"List1", "LimitsSource", "LimitsList"}) {
        auto* control = viewer.Find<QWidget>(QLatin1String(name));
        QVERIFY2(control, name);
        // The control's page comes to the front first, since the checks below need it visible and
        // laid out.
        tabs->setCurrentIndex(kelvra::test::TabPageHolding(viewer.Window(), control));
        QVERIFY2(control->isVisible(), name);
        QVERIFY2(RectIn(control, tabs).top() >= tabs->tabBar()->geometry().bottom(), name);
        // The control must not begin above its page either, where the page would clip it.
        QVERIFY2(control->mapTo(tabs->currentWidget(), QPoint(0, 0)).y() >= 0, name);
    }

    // Menus drop down in the menu bar's font.
    for (const char* name : {"MnuFile", "MnuSettings"}) {
        QCOMPARE(viewer.Find<QMenu>(QLatin1String(name))->font(),
                 viewer.Window().menuBar()->font());
    }
}

void WindowLayoutTest::menus() {
    ViewerHarness viewer(kelvra::AdcsProfile());
    QMenuBar* bar = viewer.Window().menuBar();
    auto* file = viewer.Find<QMenu>(QStringLiteral("MnuFile"));
    auto* settings = viewer.Find<QMenu>(QStringLiteral("MnuSettings"));
    QVERIFY(file && settings);
    QCOMPARE(file->title(), QStringLiteral("File"));
    QCOMPARE(settings->title(), QStringLiteral("TLM File"));

    // Joins object name and text, so one list comparison covers names, captions, number and order
    // of the entries.
    auto texts = [](QMenu* menu) {
        QStringList result;
        for (QAction* action : menu->actions())
            result << action->objectName() + '=' + action->text();
        return result;
    };
    QCOMPARE(texts(file), (QStringList{"MenuFileOpen=Open SQL File", "MenuFileExit=Exit"}));
    QCOMPARE(texts(settings),
             (QStringList{"WriteCSVFile=Write CSV File", "WriteTLMFile=Write TLM File"}));

    // "Info" is a command of the menu bar itself, not a menu.
    QStringList barItems;
    // A menu in the bar is represented by an action as well, which is why File and TLM File appear
    // in the same list as Info.
    for (QAction* action : bar->actions()) barItems << action->text();
    QCOMPARE(barItems, (QStringList{"File", "TLM File", "Info"}));
    auto* info = viewer.Find<QAction>(QStringLiteral("MnuInfo"));
    QVERIFY(info);
    QVERIFY(!info->menu());
    QVERIFY(bar->actions().contains(info));
    // No shortcut keys.
    for (QAction* action : viewer.Window().findChildren<QAction*>()) {
        QVERIFY(action->shortcut().isEmpty());
    }
}

// Uses the frame's rectangle, which includes the title bar, against the screen area left free by
// task bars. One pixel of difference is allowed because halving an odd size rounds.
void WindowLayoutTest::windowIsCentredAtFirstShow() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const QRect available = viewer.Window().screen()->availableGeometry();
    const QPoint centre = viewer.Window().frameGeometry().center();
    QVERIFY(std::abs(centre.x() - available.center().x()) <= 1);
    QVERIFY(std::abs(centre.y() - available.center().y()) <= 1);
}

// Runs the real event loop and expects Exit to end it with code 0.
void WindowLayoutTest::exitEndsTheProgram() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    auto* exit = viewer.Find<QAction>(QStringLiteral("MenuFileExit"));
    QVERIFY(exit);
    bool timedOut = false;
    // The trigger waits until exec is running; a quit asked for before the loop starts would have
    // no effect.
    QTimer::singleShot(0, exit, &QAction::trigger);
    // Should Exit not end the event loop, this timer does, and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    // The lambda refers to the local timedOut. The timer is declared after it and so destroyed
    // first, and cannot fire once the flag is gone.
    connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    // When the guard fires, exec returns 1 and this comparison fails at once.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!timedOut);
}

// Supplies main with a QApplication and runs the slots above. The class with Q_OBJECT is defined
// in a .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
