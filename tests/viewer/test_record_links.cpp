// Chart, navigator and Dump list linked: the chart's cursor follows the navigator, a click in
// the plot shows the record nearest in time, a double click on a Dump line shows its record,
// and the statistics line of the chart frame sums up the charted field, or a span of it chosen
// by Shift and a drag.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "chart/chart_cursor.h"
#include "chart/chart_statistics_label.h"
#include "chart/field_chart.h"
#include "chart/span_selector.h"
#include "grid/field_grid.h"
#include "navigator/record_links.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::TakeScreenshot;
using kelvra::test::ViewerHarness;

namespace {

kelvra::FieldChart& Chart(ViewerHarness& viewer) {
    return viewer.Window().Chart();
}

kelvra::ChartCursor& Cursor(ViewerHarness& viewer) {
    return viewer.Window().Links().Cursor();
}

// The scroll bar whose value is the number of the record shown, counted from 1. The tests move it
// to choose a record and read it to see where a click led.
QScrollBar* Navigator(ViewerHarness& viewer) {
    return viewer.Find<QScrollBar>(QStringLiteral("HScroll1"));
}

// The pixel inside the point or bar of `record` at its value's half height (the bar's middle;
// on the line, the point itself when `onValue`).
QPoint PointPixel(ViewerHarness& viewer, int record, double value, bool onValue) {
    // The axes' present ranges turn the record and value into a pixel, so call this after the
    // load, the field selection and any zoom. A point computed earlier may lie on another record.
    QCustomPlot* plot = Chart(viewer).Plot();
    const double y = onValue ? value : value / 2;
    return QPoint(static_cast<int>(std::lround(plot->xAxis->coordToPixel(record))),
                  static_cast<int>(std::lround(plot->yAxis->coordToPixel(y))));
}

// An EPS dump whose rows hold `battery` at field 8 ("Battery Volt", two decimals) and `boots`
// at field 27 ("Boot Counter", whole numbers); every other value is 0, the OBC value 1.
QByteArray EpsDump(const QList<double>& battery, const QList<double>& boots) {
    // Both lists need the same length: `battery` sets the number of rows, and `boots` is read at
    // the same index without a check.
    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    QByteArray rows;
    for (int r = 0; r < battery.size(); ++r) {
        rows += r == 0 ? "(" : ",(";
        for (int i = 0; i < profile.RecordWidth; ++i) {
            if (i > 0) rows += ',';
            if (i == profile.DateColumn) {
                // The list index starts at 0 and the fixture times at 1, so the first row gets the
                // time of record 1. The tests rely on this when they expect FixtureTime(2) for the
                // second row.
                rows += '\'' + DumpBuilder::FixtureDateTime(r + 1).toLatin1() + '\'';
            } else if (i == 4) {
                // The viewer leaves out rows with an OBC value above 2. With 1 here every row is
                // stored, and row and record numbers agree.
                rows += '1';
            } else if (i == 8) {
                // Seventeen significant digits are enough to bring a double back unchanged, so the
                // figures expected later are not shifted by the writing.
                rows += QByteArray::number(battery[r], 'g', 17);
            } else if (i == 27) {
                rows += QByteArray::number(boots[r], 'g', 17);
            } else {
                rows += '0';
            }
        }
        rows += ')';
    }
    return "INSERT INTO `EPS` VALUES " + rows + ";\n";
}

// One EPS row of record `r` (fixture time), OBC value `obc`, 4321.5 at field 8; a value cut
// by a stray quote when `malformed`.
QByteArray EpsRow(int r, int obc, bool malformed = false, const QString& day = QString()) {
    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    QByteArray row = "(";
    for (int i = 0; i < profile.RecordWidth; ++i) {
        if (i > 0) row += ',';
        if (i == profile.DateColumn) {
            const QString dateTime = DumpBuilder::FixtureDateTime(r);
            // The first ten characters of the fixture's date and time are the date. Replacing them
            // with a day such as "2017-08-31" keeps the separator and the time of record `r`.
            row += '\'' + (day.isEmpty() ? dateTime : day + dateTime.mid(10)).toLatin1() + '\'';
        } else if (i == 4) {
            row += QByteArray::number(obc);
        } else if (i == 8) {
            row += malformed ? "43'21" : "4321.5";
        } else {
            // The remaining fields hold the row's own number, so a value on screen tells which row
            // it came from: row 4 shows 4.00 in field 5.
            row += QByteArray::number(r);
        }
    }
    return row + ')';
}

QByteArray EpsStatement(const QList<QByteArray>& rows) {
    return "INSERT INTO `EPS` VALUES " + rows.join(',') + ";\n";
}

// Shift and a drag across the plot from the point of record `from` to that of `to`.
void ShiftDrag(QCustomPlot* plot, int from, int to) {
    // Works at mid-height, since a span depends on the record axis alone. `from` may be greater
    // than `to`, which gives a drag from right to left.
    const int y = plot->axisRect()->center().y();
    const QPoint start(static_cast<int>(std::lround(plot->xAxis->coordToPixel(from))), y);
    const QPoint end(static_cast<int>(std::lround(plot->xAxis->coordToPixel(to))), y);
    QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, start);
    // The drag moves in quarters rather than in one jump, and the last move lands on `end`.
    // QTest::mouseMove takes no modifier, so Shift is given with the press and the release but not
    // with the moves between them.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(plot, start + (end - start) * step / 4);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, end);
}

// Double-clicks line `line` of the Dump list, as a user does, and returns the status line.
QString DoubleClickDumpLine(ViewerHarness& viewer, int line) {
    auto* list = viewer.Find<QListView>(QStringLiteral("List1"));
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    // The list may be on a hidden tab page. Its page is brought to the front first, so that the
    // list is laid out and can receive the clicks.
    tabs->setCurrentIndex(kelvra::test::TabPageHolding(viewer.Window(), list));
    const QModelIndex index = list->model()->index(line, 0);
    // visualRect is relative to the viewport, so a line far down, such as 1008, must be scrolled
    // into view before its centre is a place that can be clicked.
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
}

}  // namespace

// The tests work the window through its own widgets and then check that navigator, cursor, value
// fields and statistics line agree. Every test builds its own viewer, so no records, zoom or span
// carry over. Within a test the order matters: show the window, load, select the field, and only
// then turn records into pixels, because the axes they are computed from belong to the chart as it
// stands.
class RecordLinksTest : public QObject {
    Q_OBJECT

  private slots:
    void cursorFollowsNavigatorAndLoads();
    void clickShowsTheRecord_data();
    void clickShowsTheRecord();
    void clickPicksTheNearestRecord_data();
    void clickPicksTheNearestRecord();
    void clickOutsideThePlotPicksNothing();
    void dragPansWithoutMovingTheNavigator();
    void doubleClickOnDumpLineShowsItsRecord();
    void doubleClickOnDumpLineSaysWhyNotStored();
    void statisticsOfTheSelectedField_data();
    void statisticsOfTheSelectedField();
    void statisticsFollowSelectionAndLoad();
    void statisticsLeaveThePlotUncovered();
    void statisticsTakeAShorterVersionBeforeCutting();
    void statisticsOfASpan_data();
    void statisticsOfASpan();
    void spanEnds_data();
    void spanEnds();
    void screenshotShowsCursorAndStatistics();
};

// Goes through what can move the mark or redraw the chart under it: a load, navigator steps,
// another field, the bar and line switch, a shorter load and an empty one.
void RecordLinksTest::cursorFollowsNavigatorAndLoads() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    QVERIFY(!Cursor(viewer).IsShown());  // nothing loaded: no mark

    viewer.LoadRecords(50, QStringLiteral("fifty.sql"));
    QVERIFY(Cursor(viewer).IsShown());
    QCOMPARE(Cursor(viewer).Record(), 1);
    Navigator(viewer)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(Cursor(viewer).Record(), 2);
    Navigator(viewer)->setValue(40);
    QCOMPARE(Cursor(viewer).Record(), 40);
    // A field selection and the bar/line switch redraw the chart; the mark stays.
    viewer.Window().SelectField(20);
    QCOMPARE(Cursor(viewer).Record(), 40);
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(false);
    QCOMPARE(Cursor(viewer).Record(), 40);

    // A shorter load pulls the navigator, and the mark with it, to its last record.
    viewer.LoadRecords(25, QStringLiteral("short.sql"));
    QCOMPARE(Navigator(viewer)->value(), 25);
    QCOMPARE(Cursor(viewer).Record(), 25);

    // A load without records leaves nothing to mark.
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("nothing.sql"), DumpBuilder(viewer.Profile()).Text()));
    QVERIFY(!Cursor(viewer).IsShown());
    // Records count from 1, so 0 means that none is marked. The number has to be reset as well as
    // the mark hidden, or a later reader would get a record that is gone.
    QCOMPARE(Cursor(viewer).Record(), 0);
}

void RecordLinksTest::clickShowsTheRecord_data() {
    QTest::addColumn<bool>("bars");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("record");
    QTest::newRow("bar") << true << 30 << 17;
    QTest::newRow("line point") << false << 30 << 17;
    QTest::newRow("last bar") << true << 30 << 30;
}

void RecordLinksTest::clickShowsTheRecord() {
    QFETCH(bool, bars);
    QFETCH(int, records);
    QFETCH(int, record);
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(bars);
    viewer.LoadRecords(records);
    viewer.Window().SelectField(8);
    // The navigator starts on record 1, which no data row expects, so the checks below cannot pass
    // unless the click moved it.
    QCOMPARE(Navigator(viewer)->value(), 1);

    const double value = DumpBuilder::FixtureValue(viewer.Profile(), record, 8);
    // A bar is clicked at half its height, a line on the point itself, hence `!bars` for the last
    // argument.
    QTest::mouseClick(Chart(viewer).Plot(), Qt::LeftButton, {},
                      PointPixel(viewer, record, value, !bars));
    // One click has to reach every display: the navigator, the counter, the value field, the time
    // label and the cursor.
    QCOMPARE(Navigator(viewer)->value(), record);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(),
             QStringLiteral("#%1 / %2").arg(record).arg(records));
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_8"))->text(),
             viewer.ExpectedValueText(record, 8));
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             DumpBuilder::FixtureTimestamp(record));
    QCOMPARE(Cursor(viewer).Record(), record);
}

// A click counts by its place along the record axis, not by whether it hits a bar or a point. The
// rows therefore click a bar without height, the space above a bar, the gaps between points and
// both ends.
void RecordLinksTest::clickPicksTheNearestRecord_data() {
    QTest::addColumn<bool>("bars");
    QTest::addColumn<double>("key");  // where along the record axis; 0: the plot's left edge,
                                      // -1: its right edge
    QTest::addColumn<bool>("atTop");  // at the plot's top, else halfway down
    QTest::addColumn<int>("record");
    // Battery: 5, 0, 7.25, -3.5, 7.25, 1, 2, 3, 4, 6.
    QTest::newRow("on a zero bar") << true << 2.0 << false << 2;
    QTest::newRow("above a bar") << true << 3.0 << true << 3;
    // 4.3 lies 0.3 from record 4 and 0.7 from record 5, so 4 is picked; 4.7 in the next row is the
    // mirror case. Cutting off the decimals would pass here but fail there.
    QTest::newRow("between points, nearer the left") << false << 4.3 << true << 4;
    QTest::newRow("between points, nearer the right") << false << 4.7 << false << 5;
    // The plot begins a little before the first record and ends a little after the last. Clicks
    // there must give 1 and 10, never a record outside the load.
    QTest::newRow("left edge") << true << 0.0 << true << 1;
    QTest::newRow("right edge") << false << -1.0 << false << 10;
}

void RecordLinksTest::clickPicksTheNearestRecord() {
    QFETCH(bool, bars);
    QFETCH(double, key);
    QFETCH(bool, atTop);
    QFETCH(int, record);
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(bars);
    OpenFile(viewer.Window(), viewer.WriteFile(QStringLiteral("ten.sql"),
                                               EpsDump({5, 0, 7.25, -3.5, 7.25, 1, 2, 3, 4, 6},
                                                       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})));
    viewer.Window().SelectField(8);
    // Record 7 is expected by none of the rows, so a click that does nothing fails in all of them.
    Navigator(viewer)->setValue(7);
    QCustomPlot* plot = Chart(viewer).Plot();
    const QRect rect = plot->axisRect()->rect();
    // The two special keys come straight from literals in the table, so comparing doubles with ==
    // is exact. One pixel inside the edge keeps the click within the plot.
    const int x = key == 0    ? rect.left() + 1
                  : key == -1 ? rect.right() - 1
                              : static_cast<int>(std::lround(plot->xAxis->coordToPixel(key)));
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      QPoint(x, atTop ? rect.top() + 2 : rect.center().y()));
    QCOMPARE(Navigator(viewer)->value(), record);
    QCOMPARE(Cursor(viewer).Record(), record);
}

void RecordLinksTest::clickOutsideThePlotPicksNothing() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    viewer.Window().SelectField(8);
    // Starting from 5 shows both kinds of mistake: a jump to record 17, over which two of the
    // clicks are aimed, and a jump to record 1 from the click left of the plot.
    Navigator(viewer)->setValue(5);
    QCustomPlot* plot = Chart(viewer).Plot();
    // On the axis labels below the plot and left of it.
    const double value = DumpBuilder::FixtureValue(viewer.Profile(), 17, 8);
    const int x = static_cast<int>(plot->xAxis->coordToPixel(17));
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(x, plot->axisRect()->bottom() + 8));
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      QPoint(plot->axisRect()->left() - 10, plot->axisRect()->center().y()));
    // The right button is not a click on a record either.
    QTest::mouseClick(plot, Qt::RightButton, {}, PointPixel(viewer, 17, value, false));
    QCOMPARE(Navigator(viewer)->value(), 5);
    QCOMPARE(Cursor(viewer).Record(), 5);
}

// A drag also begins with a press and ends with a release of the left button over the plot. It
// must pan the chart and must not count as a click on a record.
void RecordLinksTest::dragPansWithoutMovingTheNavigator() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(200);
    viewer.Window().SelectField(8);
    QCustomPlot* plot = Chart(viewer).Plot();
    // Zoom in first, so there is room to pan.
    plot->xAxis->setRange(50.5, 100.5);
    plot->replot();
    const double value = DumpBuilder::FixtureValue(viewer.Profile(), 70, 8);
    const QPoint start = PointPixel(viewer, 70, value, false);
    // 120 pixels to the left, sent below as six moves of 20, which is plainly a drag and not the
    // small tremble of a click.
    const QPoint end = start + QPoint(-120, 0);
    QTest::mousePress(plot, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 6; ++step) {
        QTest::mouseMove(plot, start + (end - start) * step / 6);
    }
    QTest::mouseRelease(plot, Qt::LeftButton, {}, end);
    QVERIFY(plot->xAxis->range().lower > 50.5);  // dragged to the left: later records in view
    // The press was on record 70, so either end of the drag taken as a click would have moved the
    // navigator away from 1.
    QCOMPARE(Navigator(viewer)->value(), 1);
    QCOMPARE(Cursor(viewer).Record(), 1);
}

void RecordLinksTest::doubleClickOnDumpLineShowsItsRecord() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // Rows 2 (OBC 5) and 3 (malformed) are not stored: row 4 is record 2.
    OpenFile(viewer.Window(), viewer.WriteFile(QStringLiteral("rows.sql"),
                                               EpsStatement({EpsRow(1, 1), EpsRow(2, 5),
                                                             EpsRow(3, 1, true), EpsRow(4, 2)})));
    // Rows 1 and 4 remain. The malformed row must not swallow the one after it, or row 4 would be
    // missing here.
    QCOMPARE(viewer.Store().RecordCount(), 2);
    Navigator(viewer)->setValue(1);

    QCOMPARE(DoubleClickDumpLine(viewer, 3), QStringLiteral("row 4 is record 2 of 2"));
    QCOMPARE(Navigator(viewer)->value(), 2);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_5"))->text(), QStringLiteral("4.00"));
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             DumpBuilder::FixtureTimestamp(4));
    QCOMPARE(Cursor(viewer).Record(), 2);
    QCOMPARE(DoubleClickDumpLine(viewer, 0), QStringLiteral("row 1 is record 1 of 2"));
    QCOMPARE(Navigator(viewer)->value(), 1);
}

// Three loads in a row add their lines to the same Dump list. A double click must find the load
// and the row a line came from, and say why it has no record to show.
void RecordLinksTest::doubleClickOnDumpLineSaysWhyNotStored() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // Lines 0-3: an all-days load of rows 1 to 4.
    const QString mixed =
        viewer.WriteFile(QStringLiteral("mixed.sql"),
                         EpsStatement({EpsRow(1, 1), EpsRow(2, 5), EpsRow(3, 1, true),
                                       EpsRow(4, 2, false, QStringLiteral("2017-08-31"))}));
    OpenFile(viewer.Window(), mixed);
    // Record 2 is the last one stored. The two refused double clicks that follow must leave the
    // navigator there.
    Navigator(viewer)->setValue(2);
    QCOMPARE(DoubleClickDumpLine(viewer, 1),
             QStringLiteral("row 2 was left out: its OBC value is above 2"));
    QCOMPARE(DoubleClickDumpLine(viewer, 2),
             QStringLiteral("row 3 is malformed or cut off and was not loaded"));
    QCOMPARE(Navigator(viewer)->value(), 2);

    // Lines 4-7: the same file loaded for one day.
    viewer.Window().DaySelector()->setEditText(QStringLiteral("2017-08-31"));
    OpenFile(viewer.Window(), mixed);
    // Of the four rows only row 4 carries this date, so it becomes record 1 of the new load,
    // though it was record 2 of the load before.
    QCOMPARE(viewer.Store().RecordCount(), 1);
    QCOMPARE(DoubleClickDumpLine(viewer, 4),
             QStringLiteral("row 1 belongs to another day than 2017-08-31"));
    QCOMPARE(DoubleClickDumpLine(viewer, 7), QStringLiteral("row 4 is record 1 of 1"));
    // The first load's lines don't lead into the second load's records.
    QCOMPARE(DoubleClickDumpLine(viewer, 0),
             QStringLiteral("row 1 belongs to an earlier load; the records shown come from the "
                            "last load"));
    QCOMPARE(Navigator(viewer)->value(), 1);

    // Lines 8-1008: more rows than the store holds.
    viewer.Window().DaySelector()->setEditText(QStringLiteral("all days"));
    viewer.LoadRecords(1001, QStringLiteral("full.sql"));
    QCOMPARE(DoubleClickDumpLine(viewer, 1008),
             QStringLiteral("row 1001 was not stored: the store holds 1000 records"));
    // One line earlier is the last row that fitted. The two clicks together pin the limit from
    // both sides.
    QCOMPARE(DoubleClickDumpLine(viewer, 1007), QStringLiteral("row 1000 is record 1000 of 1000"));
    QCOMPARE(Navigator(viewer)->value(), 1000);
}

void RecordLinksTest::statisticsOfTheSelectedField_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Battery: 5, -3.5, 7.25, -3.5, 7.25: the first of equal extremes names its record.
    QTest::newRow("two decimals") << "." << 8 << "min -3.50 (#2)   max 7.25 (#3)   mean 2.50";
    // The sum 12.5 over 5 records gives 2.50. The separator given to the viewer changes the
    // decimal mark in all three figures and nothing else.
    QTest::newRow("user's separator") << "," << 8 << "min -3,50 (#2)   max 7,25 (#3)   mean 2,50";
    // Boots: 4, 9, 1, 9, 2: whole numbers, yet a mean with decimals.
    QTest::newRow("whole numbers") << "," << 27 << "min 1 (#3)   max 9 (#2)   mean 5,00";
}

void RecordLinksTest::statisticsOfTheSelectedField() {
    QFETCH(QString, separator);
    QFETCH(int, field);
    QFETCH(QString, text);
    ViewerHarness viewer(kelvra::EpsProfile(), separator);
    QVERIFY(viewer.Show());
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("stats.sql"),
                              EpsDump({5, -3.5, 7.25, -3.5, 7.25}, {4, 9, 1, 9, 2})));
    viewer.Window().SelectField(field);
    auto* label = viewer.Find<QLabel>(QStringLiteral("ChartStatistics"));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QVERIFY(label->isVisible());
}

void RecordLinksTest::statisticsFollowSelectionAndLoad() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    auto* label = viewer.Find<QLabel>(QStringLiteral("ChartStatistics"));
    QVERIFY(label);
    // The label exists from the start but stays hidden until there are records to sum up.
    QVERIFY(!label->isVisible());  // nothing loaded

    viewer.LoadRecords(10);
    // The default field, 12: values r * 1000 + 12.25.
    QCOMPARE(label->text(), QStringLiteral("min 1012.25 (#1)   max 10012.25 (#10)   mean 5512.25"));
    // Selecting a field has to recompute the line without a new load. The values of field 9 lie 3
    // below those of field 12, and so does the mean.
    viewer.Window().SelectField(9);
    QCOMPARE(label->text(), QStringLiteral("min 1009.25 (#1)   max 10009.25 (#10)   mean 5509.25"));

    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("nothing.sql"), DumpBuilder(viewer.Profile()).Text()));
    QVERIFY(!label->isVisible());
    // Hiding the label is not enough: the stored text must be empty too, so that figures of the
    // earlier load are not kept.
    QVERIFY(viewer.Window().Links().Statistics().Text().isEmpty());
}

void RecordLinksTest::statisticsLeaveThePlotUncovered() {
    // The longest caption of HighFreq with long numbers: the line stays in the caption band,
    // beside the caption, and shortens rather than overlap it.
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3);
    kelvra::FieldChart& chart = Chart(viewer);
    auto* label = viewer.Find<QLabel>(QStringLiteral("ChartStatistics"));
    int longest = 0;
    for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
        // Compares the captions the grid shows and keeps the first of equally long ones, so the
        // test follows the profile if its captions change.
        if (viewer.Window().Grid().OptionCaption(field).size() >
            viewer.Window().Grid().OptionCaption(longest).size()) {
            longest = field;
        }
    }
    viewer.Window().SelectField(longest);
    // The text is handed straight to the label, because three fixture records would not give
    // figures long enough to fill the band.
    viewer.Window().Links().Statistics().Show(
        QStringLiteral("min -123456789012.25 (#100000)   max 123456789012.25 (#99999)   "
                       "mean -0.25 and more words to make it far too long for the band"));
    const QRect labelRect = label->geometry();
    QVERIFY(label->isVisible());
    QVERIFY(labelRect.bottom() < chart.Plot()->geometry().top());
    QVERIFY(labelRect.right() < chart.Frame()->width());
    // The caption's width is measured in the frame's own font, so the limit holds whatever font
    // the platform picks.
    const int captionEnd =
        8 + QFontMetrics(chart.Frame()->font()).horizontalAdvance(chart.Frame()->title());
    QVERIFY2(labelRect.left() > captionEnd,
             qPrintable(QStringLiteral("%1 <= %2").arg(labelRect.left()).arg(captionEnd)));
    // What the label shows is cut, while Text() still returns the full line. Compare with Text()
    // when the content matters and with the label when the fit matters.
    QVERIFY(label->text().size() < viewer.Window().Links().Statistics().Text().size());
}

void RecordLinksTest::statisticsTakeAShorterVersionBeforeCutting() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3);
    auto* label = viewer.Find<QLabel>(QStringLiteral("ChartStatistics"));
    kelvra::ChartStatisticsLabel& statistics = viewer.Window().Links().Statistics();
    const QString tooLong = QStringLiteral("span #1\u2013#3 (3 records): ") + QString(200, 'x');
    const QString shorter = QStringLiteral("span: min 1.00 (#1)   max 3.00 (#3)");
    // The versions go from fullest to shortest, and the first that fits is shown. The 200 letters
    // cannot fit beside the caption, so the second is taken, and the full one stays in the tool
    // tip and in Text().
    statistics.Show(QStringList{tooLong, shorter});
    QCOMPARE(label->text(), shorter);
    QCOMPARE(label->toolTip(), tooLong);
    QCOMPARE(statistics.Text(), tooLong);
    // The fullest that fits: a first version that fits is shown whole, without a tool tip.
    statistics.Show(QStringList{shorter, QStringLiteral("span")});
    QCOMPARE(label->text(), shorter);
    QVERIFY(label->toolTip().isEmpty());
    // None fits: the last, shortened in the middle.
    statistics.Show(QStringList{tooLong, tooLong + tooLong});
    // U+2026 is the ellipsis that marks the cut. Falling back to a shortened text must still keep
    // the label inside the frame.
    QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->geometry().right() < Chart(viewer).Frame()->width());
}

void RecordLinksTest::statisticsOfASpan_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("figures");
    // Battery 5, -3.5, 7.25, -3.5, 9, 1; records 2 to 4: -3.5, 7.25, -3.5. Mean 0.25 / 3 =
    // 0.0833; deviations -3.5833, 7.1667, -3.5833, squares 12.8403 + 51.3611 + 12.8403 =
    // 77.0417, / 2 = 38.5208, root 6.2065.
    QTest::newRow("left to right")
        << "." << 8 << 2 << 4 << "min -3.50 (#2)   max 7.25 (#3)   mean 0.08   sd 6.21";
    // Dragging from record 4 back to 2 gives the same span, as the ends are put in order before
    // anything is summed up or shown.
    QTest::newRow("right to left, user's separator")
        << "," << 8 << 4 << 2 << "min -3,50 (#2)   max 7,25 (#3)   mean 0,08   sd 6,21";
    // Boots 4, 9, 1, 9, 2, 3; records 2 to 4: 9, 1, 9. Mean 19 / 3 = 6.3333; deviations
    // 2.6667, -5.3333, 2.6667, squares 7.1111 + 28.4444 + 7.1111 = 42.6667, / 2 = 21.3333,
    // root 4.6188.
    QTest::newRow("whole numbers")
        << "," << 27 << 2 << 4 << "min 1 (#3)   max 9 (#2)   mean 6,33   sd 4,62";
}

void RecordLinksTest::statisticsOfASpan() {
    QFETCH(QString, separator);
    QFETCH(int, field);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, figures);
    ViewerHarness viewer(kelvra::EpsProfile(), separator);
    QVERIFY(viewer.Show());
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("stats.sql"),
                              EpsDump({5, -3.5, 7.25, -3.5, 9, 1}, {4, 9, 1, 9, 2, 3})));
    viewer.Window().SelectField(field);
    // Record 6 lies outside the span, so the check further down would notice if the press on
    // record 2 or 4 had been taken as a click.
    Navigator(viewer)->setValue(6);
    QCustomPlot* plot = Chart(viewer).Plot();
    const QCPRange shown = plot->xAxis->range();
    ShiftDrag(plot, from, to);

    // The numbers and times are those of the span's first and last record, whichever way the drag
    // went, and the count includes both ends: 2, 3 and 4 make 3.
    const QString expected =
        QStringLiteral("span #2\u2013#4 (3 records, %1\u2013%2): %3")
            .arg(DumpBuilder::FixtureTime(2), DumpBuilder::FixtureTime(4), figures);
    QCOMPARE(viewer.Window().Links().Statistics().Text(), expected);
    QCOMPARE(Chart(viewer).Span().First(), 2);
    QCOMPARE(Chart(viewer).Span().Last(), 4);
    // The drag selected; it neither panned nor picked a record.
    QCOMPARE(plot->xAxis->range(), shown);
    QCOMPARE(Navigator(viewer)->value(), 6);
    // A field selected anew: its statistics over the same span.
    viewer.Window().SelectField(field == 8 ? 27 : 8);
    QVERIFY(viewer.Window().Links().Statistics().Text().startsWith(
        QStringLiteral("span #2\u2013#4 (3 records, ")));
}

void RecordLinksTest::spanEnds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("double click") << "double click";
    QTest::newRow("load") << "load";
}

// Whichever way the span ends, the line has to go back to the statistics of all records. A name in
// the table that matches neither of the first two branches is handled as a load.
void RecordLinksTest::spanEnds() {
    QFETCH(QString, how);
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const QByteArray dump = EpsDump({5, -3.5, 7.25, -3.5, 9, 1}, {4, 9, 1, 9, 2, 3});
    OpenFile(viewer.Window(), viewer.WriteFile(QStringLiteral("stats.sql"), dump));
    viewer.Window().SelectField(8);
    QCustomPlot* plot = Chart(viewer).Plot();
    ShiftDrag(plot, 2, 4);
    // Without this check the test would pass even if the drag had selected nothing, since the end
    // state is the same as never having had a span.
    QVERIFY(Chart(viewer).Span().HasSpan());
    if (how == "escape") {
        QTest::keyClick(plot, Qt::Key_Escape);
    } else if (how == "double click") {
        QTest::mouseDClick(plot, Qt::LeftButton, {}, plot->axisRect()->center());
    } else {
        OpenFile(viewer.Window(), viewer.WriteFile(QStringLiteral("again.sql"), dump));
        // The expected figures are those of field 8, so it is selected again whatever field the
        // load leaves chosen.
        viewer.Window().SelectField(8);
    }
    QVERIFY(!Chart(viewer).Span().HasSpan());
    // All six: sum 15.25, mean 2.5417.
    QCOMPARE(viewer.Window().Links().Statistics().Text(),
             QStringLiteral("min -3.50 (#2)   max 9.00 (#5)   mean 2.54"));
}

void RecordLinksTest::screenshotShowsCursorAndStatistics() {
    // They tell which record the grid's values in the same picture belong to.
    QTemporaryDir pictures;
    // The IMAGE_PATH is used as a prefix without an added separator, hence the slash at its end.
    // It sends the pictures to a folder that is empty at the start.
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         "IMAGE_PATH=" + QFile::encodeName(pictures.path()) + "/\r\n");
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    viewer.Window().SelectField(8);
    Navigator(viewer)->setValue(17);
    TakeScreenshot(viewer.Window());
    // Reads the BMP and not the PNG, whose palette may shift colours and make the grey
    // transparent, which would spoil the exact comparison at the end.
    const QStringList bmps = QDir(pictures.path()).entryList({"*.bmp"}, QDir::Files);
    QCOMPARE(bmps.size(), 1);
    const QImage picture(pictures.filePath(bmps.front()));
    QVERIFY(!picture.isNull());

    QCustomPlot* plot = Chart(viewer).Plot();
    QWidget* client = ClientAreaOf(viewer.Window());
    // The cursor stands at the record's place on the axis. The loop below also looks one pixel to
    // either side, in case the line is drawn a pixel off through rounding.
    const int x = static_cast<int>(std::lround(plot->xAxis->coordToPixel(17)));
    // Above the bar of record 17, where only the cursor is drawn.
    const int top = plot->axisRect()->top() + 2;
    int cursorPixels = 0;
    for (int y = top; y < top + 10; ++y) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor colour = picture.pixelColor(plot->mapTo(client, QPoint(x + dx, y)));
            // Accepts a strong red with little blue and no more than medium green. White, grey and
            // black all fail, since their three channels are equal.
            if (colour.red() > 180 && colour.green() < 160 && colour.blue() < 100) ++cursorPixels;
        }
    }
    // Thirty pixels are looked at, three columns of ten rows. Ten hits are what an unbroken line
    // one pixel wide gives.
    QVERIFY2(cursorPixels >= 10, qPrintable(QString::number(cursorPixels)));

    auto* label = viewer.Find<QLabel>(QStringLiteral("ChartStatistics"));
    QVERIFY(label->isVisible());
    const QRect inPicture(label->mapTo(client, QPoint(0, 0)), label->size());
    // Compares the label's area in the picture with the label drawn on its own, pixel by pixel.
    // Both are brought to RGB32 first, because QImage also tells images apart by their format.
    QCOMPARE(picture.copy(inPicture).convertToFormat(QImage::Format_RGB32),
             label->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(RecordLinksTest)
#include "test_record_links.moc"
