// The chart of the selected field: its points and labels, bars and line, the label spacing,
// the bars of dense charts, zoom, pan, the hover tool tip, and values that are not finite.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "chart/bar_decimation.h"
#include "chart/chart_statistics_label.h"
#include "chart/field_chart.h"
#include "chart/field_statistics.h"
#include "chart/non_finite_marks.h"
#include "chart/record_label_ticker.h"
#include "navigator/record_links.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::ViewerHarness;

namespace {

// The line is graph 0 of the plot. The marks for values that are not finite are graphs too, so
// this index depends on the line being added before them.
QCPGraph* Line(ViewerHarness& viewer) {
    return viewer.Window().Chart().Plot()->graph(0);
}

// Finds the bars by their type, since the line and the marks are among the plottables as well and
// the position of the bars is not fixed. Gives null when the plot has none.
QCPBars* Bars(ViewerHarness& viewer) {
    QCustomPlot* plot = viewer.Window().Chart().Plot();
    for (int i = 0; i < plot->plottableCount(); ++i) {
        if (auto* bars = qobject_cast<QCPBars*>(plot->plottable(i))) return bars;
    }
    return nullptr;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The keys are record numbers, so the result lists the records that a graph has a point for, in
// rising order as the plot's container keeps them.
QVector<double> Keys(const QCPGraph* graph) {
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
        keys << it->key;
    }
    return keys;
}

// An EPS window whose field 8 holds `values`, record r's at r - 1, charted.
class ChartOfValues {
  public:
    // Loads as many fixture records as there are values and then writes the values over field 8 in
    // the store. This bypasses the dump, so infinities and NaN need no text form. The field is
    // selected last because that is what makes the chart read the store again.
    explicit ChartOfValues(const std::vector<double>& values) : viewer_(kelvra::EpsProfile()) {
        // The result is kept for the test to check through Shown(). A QVERIFY in here would not
        // end the test that builds the object.
        ok_ = viewer_.Show();
        viewer_.LoadRecords(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Records are counted from 1 and values from 0, so values[0] goes to record 1.
            viewer_.Store().MutableValues(static_cast<int>(i) + 1)[kField] = values[i];
        }
        viewer_.Window().SelectField(kField);
    }
    bool Shown() const { return ok_; }
    ViewerHarness& Viewer() { return viewer_; }
    kelvra::FieldChart& Chart() { return viewer_.Window().Chart(); }
    QString Statistics() { return viewer_.Window().Links().Statistics().Text(); }

    // Differs from the EPS default field, 12, which the load itself charts.
    static constexpr int kField = 8;

  private:
    ViewerHarness viewer_;
    bool ok_ = false;
};

}  // namespace

class FieldChartTest : public QObject {
    Q_OBJECT

  private slots:
    void labelStepForPoints_data();
    void labelStepForPoints();
    void labelSpacing_data();
    void labelSpacing();
    void seriesHoldsEveryPoint_data();
    void seriesHoldsEveryPoint();
    void checkBoxSwitchesBarsAndLine();
    void checkBoxBeforeAnyLoadDrawsEmptyChart();
    void loadWithoutRecordsGivesEmptyChart();
    void shortTimestampGivesShortLabel();
    void denseBarsSpanEachPixelColumn_data();
    void denseBarsSpanEachPixelColumn();
    void denseChartDrawsOneBarPerColumn();
    void denseBarsAreAnEvenArea_data();
    void denseBarsAreAnEvenArea();
    void zoomStaysInsideThePoints();
    void doubleClickAndRedrawShowAllPoints();
    void toolTipNamesThePoint();
    void valueAxisUsesUserSeparator();
    void nonFiniteValuesAreMarkedNotCharted_data();
    void nonFiniteValuesAreMarkedNotCharted();
    void nonFiniteMarksShowAtThePlotEdges();
    void onlyNonFiniteValuesGiveMarksAndNote();
    void barsLeaveNonFiniteValuesOut_data();
    void barsLeaveNonFiniteValuesOut();
    void statisticsLeaveNonFiniteValuesOut_data();
    void statisticsLeaveNonFiniteValuesOut();
    void spanStatistics_data();
    void spanStatistics();
    void spanTimes_data();
    void spanTimes();
};

// The step is points / 40 rounded to the nearest whole number, with halves going to the even one:
// 60 / 40 = 1.5 gives 2, but 100 / 40 = 2.5 gives 2 as well. 219 / 40 = 5.475 gives 5. Up to 40
// points the result is 0, which leaves the spacing to the library.
void FieldChartTest::labelStepForPoints_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("step");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("40: the library's own") << 40 << 0;
    QTest::newRow("41") << 41 << 1;
    QTest::newRow("60: 1.5 to even") << 60 << 2;
    QTest::newRow("100: 2.5 to even") << 100 << 2;
    QTest::newRow("140: 3.5 to even") << 140 << 4;
    QTest::newRow("180: 4.5 to even") << 180 << 4;
    QTest::newRow("219") << 219 << 5;
    QTest::newRow("1000") << 1000 << 25;
    QTest::newRow("100000") << 100000 << 2500;
}

void FieldChartTest::labelStepForPoints() {
    QFETCH(int, points);
    QFETCH(int, step);
    QCOMPARE(kelvra::LabelStepForPoints(points), step);
}

void FieldChartTest::labelSpacing_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("step");
    QTest::newRow("40") << 40 << 0;
    QTest::newRow("41") << 41 << 1;
    QTest::newRow("100") << 100 << 2;
    QTest::newRow("140") << 140 << 4;
}

// Checks the same rule on a real chart, where the ticks and labels the axis ended up with count,
// not just the number computed.
void FieldChartTest::labelSpacing() {
    QFETCH(int, records);
    QFETCH(int, step);
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(records);
    kelvra::FieldChart& chart = viewer.Window().Chart();
    QCOMPARE(chart.LabelStep(), step);
    QCPAxis* axis = chart.Plot()->xAxis;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    // Two ticks are the least that have a distance between them to compare.
    QVERIFY(ticks.size() >= 2);
    for (int i = 0; i < ticks.size(); ++i) {
        const int record = static_cast<int>(ticks[i]);
        // The cast above cuts off fractions, so this comparison fails for a tick that lies between
        // two records.
        QCOMPARE(ticks[i], double(record));
        QVERIFY(record >= 1 && record <= records);
        QCOMPARE(labels[i], DumpBuilder::FixtureTime(record));
    }
    if (step > 0) {
        // A tick and a label every `step` points, from the first point to the last.
        QCOMPARE(ticks.first(), 1.0);
        for (int i = 1; i < ticks.size(); ++i) QCOMPARE(ticks[i] - ticks[i - 1], double(step));
        // No further tick would have fitted. With 100 records and step 2 the ticks end at 99, and
        // 99 + 2 = 101 is past the last record.
        QVERIFY(ticks.last() + step > records);
    } else {
        // The library's own spacing: a few labels, evenly spaced, none crowded.
        QVERIFY(ticks.size() <= 10);
        // The first distance is the measure for the ones after it, so the loop starts at the third
        // tick.
        for (int i = 2; i < ticks.size(); ++i) {
            QCOMPARE(ticks[i] - ticks[i - 1], ticks[1] - ticks[0]);
        }
    }
}

void FieldChartTest::seriesHoldsEveryPoint_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("bars");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("field");
    QTest::newRow("bars, a field selected") << "EPS" << true << 30 << 8;
    QTest::newRow("line, the default field") << "ADCS" << false << 300 << 12;
}

// Collects what the visible kind of chart holds, bars or line, and compares it record by record
// with the fixture. The other kind must be hidden, or both would be drawn over each other.
void FieldChartTest::seriesHoldsEveryPoint() {
    QFETCH(QString, table);
    QFETCH(bool, bars);
    QFETCH(int, records);
    QFETCH(int, field);
    ViewerHarness viewer(table == "EPS" ? kelvra::EpsProfile() : kelvra::AdcsProfile());
    QVERIFY(viewer.Show());
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(bars);
    viewer.LoadRecords(records);
    // The default field is not selected explicitly, which shows that a load charts it by itself.
    if (field != viewer.Profile().DefaultField) viewer.Window().SelectField(field);

    QVector<QPointF> points;
    if (bars) {
        QVERIFY(Bars(viewer)->visible());
        QVERIFY(!Line(viewer)->visible());
        for (const QCPBarsData& bar : *Bars(viewer)->data()) points << QPointF(bar.key, bar.value);
        // Thirty bars are few enough to be drawn with an outline one pixel wide.
        QCOMPARE(Bars(viewer)->pen().width(), 1);
    } else {
        QVERIFY(Line(viewer)->visible());
        QVERIFY(!Bars(viewer)->visible());
        for (const QCPGraphData& point : *Line(viewer)->data()) {
            points << QPointF(point.key, point.value);
        }
        // Much thicker than the bars' outline, and drawn fast all the same.
        QVERIFY(Line(viewer)->pen().widthF() >= 3);
        QVERIFY(viewer.Window().Chart().Plot()->plottingHints().testFlag(QCP::phFastPolylines));
    }
    // As many points as records: nothing may be thinned out at these sizes. It also guards the
    // indexing in the loop.
    QCOMPARE(points.size(), records);
    for (int r = 1; r <= records; ++r) {
        QCOMPARE(points[r - 1].x(), double(r));
        QCOMPARE(points[r - 1].y(), DumpBuilder::FixtureValue(viewer.Profile(), r, field));
    }
}

void FieldChartTest::checkBoxSwitchesBarsAndLine() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(25);
    viewer.Window().SelectField(20);
    auto* check = viewer.Find<QCheckBox>(QStringLiteral("Check1"));
    // Clicks near the left end, where the box itself is drawn. The middle of the widget may lie
    // beyond its text, where some styles ignore clicks.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(!check->isChecked());
    QVERIFY(Line(viewer)->visible());
    QVERIFY(!Bars(viewer)->visible());
    // The line must be filled when the switch happens, without a new load or selection.
    QCOMPARE(Line(viewer)->data()->size(), 25);
    QCOMPARE(Line(viewer)->data()->constBegin()->value,
             DumpBuilder::FixtureValue(viewer.Profile(), 1, 20));

    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(check->isChecked());
    QVERIFY(Bars(viewer)->visible());
    QCOMPARE(Bars(viewer)->data()->size(), 25);
    QCOMPARE(Bars(viewer)->data()->constBegin()->value,
             DumpBuilder::FixtureValue(viewer.Profile(), 1, 20));
    // Switching twice redraws the chart but must not fall back to the default field.
    QCOMPARE(viewer.Window().SelectedField(), 20);
}

// The switch redraws at once, here with an empty store and a window that was never shown. The
// result must be an empty line, not a read of record 1.
void FieldChartTest::checkBoxBeforeAnyLoadDrawsEmptyChart() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(false);
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
    QCOMPARE(Line(viewer)->data()->size(), 0);
    QVERIFY(Line(viewer)->visible());
}

void FieldChartTest::loadWithoutRecordsGivesEmptyChart() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(60);
    QCOMPARE(viewer.Window().Chart().PointCount(), 60);
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("nothing.sql"), DumpBuilder(viewer.Profile()).Text()));
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
    QCOMPARE(Bars(viewer)->data()->size(), 0);
    // Sixty points had a label step of 2; without points it has to go back to 0.
    QCOMPARE(viewer.Window().Chart().LabelStep(), 0);
}

void FieldChartTest::shortTimestampGivesShortLabel() {
    // A date value cut short: the label is what lies at characters 12 to 19.
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // The three stamps have 15, 10 and 19 characters: a time cut short, no time at all, and a full
    // one.
    const QByteArray dump =
        "INSERT INTO `EPS` VALUES (1,2,'2017-08-30 13:0',1,1),(2,2,'2017-08-30',1,1),"
        "(3,2,'2017-08-30 14:15:16',1,1);\n";
    OpenFile(viewer.Window(), viewer.WriteFile(QStringLiteral("short.sql"), dump));
    QCOMPARE(viewer.Window().Chart().PointCount(), 3);
    const QVector<double> ticks = viewer.Window().Chart().Plot()->xAxis->tickVector();
    const QVector<QString> labels = viewer.Window().Chart().Plot()->xAxis->tickVectorLabels();
    QCOMPARE(ticks, (QVector<double>{1, 2, 3}));
    for (int r = 1; r <= 3; ++r) {
        // The expected label is taken from the stamp as the store holds it, which need not be the
        // text of the dump.
        const std::string_view timestamp = viewer.Store().Timestamp(r);
        const std::string_view time =
            timestamp.size() > 11 ? timestamp.substr(11, 8) : std::string_view();
        // A string view need not end in a null character, so its length is passed along.
        QCOMPARE(labels[r - 1], QString::fromUtf8(time.data(), time.size()));
    }
    QCOMPARE(labels[2], QStringLiteral("14:15:16"));
    // Only the beginning is checked, since what follows the cut time depends on the stored stamp.
    QVERIFY(labels[0].startsWith(QStringLiteral("13:0")));
}

// Point r takes the place from r - 0.5 to r + 0.5, so a view of n points runs from 0.5 to n + 0.5.
// The last row has edges that are not at such places and cuts through a point.
void FieldChartTest::denseBarsSpanEachPixelColumn_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("all of 100000 on 600") << 100000 << 600 << 0.5 << 100000.5;
    QTest::newRow("all of 601 on 600") << 601 << 600 << 0.5 << 601.5;
    QTest::newRow("zoomed into 5000") << 5000 << 300 << 1234.5 << 3210.7;
}

// Works out the extremes of each pixel column directly from the values and compares them with
// those of the bars, so no peak may be lost or moved to another column when many points share a
// pixel.
void FieldChartTest::denseBarsSpanEachPixelColumn() {
    QFETCH(int, points);
    QFETCH(int, columns);
    QFETCH(double, lower);
    QFETCH(double, upper);
    // The fixed seed repeats the same values on each run. Noise around 0 gives columns with values
    // of both signs.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 50);
    std::vector<double> values(points);
    for (double& value : values) value = noise(random);

    const kelvra::BarSeries series = kelvra::BarsForView(values, lower, upper, columns, 0.8);
    const double width = (upper - lower) / columns;
    QCOMPARE(series.Width, width);
    // A column needs at most one bar up to its largest value and one down to its smallest.
    QVERIFY(series.Bars.size() <= 2 * columns);
    // Each column reaches from the smallest to the largest value of its points, and 0.
    std::vector<double> high(columns, 0), low(columns, 0);
    for (const QCPBarsData& bar : series.Bars) {
        // A bar does not say which column it is for, so that is found from its key.
        const int column = static_cast<int>(std::floor((bar.key - lower) / width));
        QVERIFY(column >= 0 && column < columns);
        // Both extremes start at 0, the foot of the bars. A column with positive values alone thus
        // keeps a low of 0, as does the expected one below.
        high[column] = std::max(high[column], bar.value);
        low[column] = std::min(low[column], bar.value);
    }
    std::vector<double> expectedHigh(columns, 0), expectedLow(columns, 0);
    // Points whose place, r - 0.5 to r + 0.5, reaches into the range.
    const int first = std::max(1, static_cast<int>(std::floor(lower - 0.5)) + 1);
    // For the view up to 3210.7 this is ceil(3211.2) - 1 = 3211, whose place starts at 3210.5. At
    // the lower edge 1234.5, point 1234 just touches the view and is left out, so the first is
    // 1235.
    const int last = std::min(points, static_cast<int>(std::ceil(upper + 0.5)) - 1);
    for (int r = first; r <= last; ++r) {
        const int column =
            std::clamp(static_cast<int>(std::floor((r - lower) / width)), 0, columns - 1);
        expectedHigh[column] = std::max(expectedHigh[column], values[r - 1]);
        expectedLow[column] = std::min(expectedLow[column], values[r - 1]);
    }
    for (int column = 0; column < columns; ++column) {
        QCOMPARE(high[column], expectedHigh[column]);
        QCOMPARE(low[column], expectedLow[column]);
    }
}

void FieldChartTest::denseChartDrawsOneBarPerColumn() {
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(5000, QStringLiteral("dense.sql"), 30);
    QCustomPlot* plot = viewer.Window().Chart().Plot();
    // The width of the plot area in pixels is the number of columns that the points have to share.
    const int pixels = plot->axisRect()->width();
    // A plot without a real size would make the two bounds below meaningless.
    QVERIFY(pixels > 100);
    QCPBars* bars = Bars(viewer);
    QVERIFY(bars->data()->size() <= 2 * pixels);
    // The lower bound catches a chart thinned out so far that gaps appear between its bars.
    QVERIFY(bars->data()->size() >= pixels / 2);
    // The tallest bar is the largest value of all.
    double tallest = 0;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        tallest = std::max(tallest, it->value);
    }
    // Fixture values grow with the record number, so the last record holds the peak. It must
    // survive although many points share each column.
    QCOMPARE(tallest, DumpBuilder::FixtureValue(viewer.Profile(), 5000, 26));

    // Zoomed in until the points fit the pixels: one plain bar per point again.
    plot->xAxis->setRange(100.5, 200.5);
    // The view from 100.5 to 200.5 holds records 101 to 200.
    QCOMPARE(bars->data()->size(), 100);
    QCOMPARE(bars->data()->constBegin()->key, 101.0);
    // The width is in axis units: 0.8 of the distance between two records, which leaves a gap
    // between bars.
    QCOMPARE(bars->width(), 0.8);
}

void FieldChartTest::denseBarsAreAnEvenArea_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("shownPoints");  // 0: all
    QTest::addColumn<bool>("outlined");
    // More points than pixels, a little fewer, and few enough for outlined bars.
    QTest::newRow("772 points in all") << 772 << 0.0 << false;
    QTest::newRow("400 points zoomed") << 1000 << 400.0 << false;
    QTest::newRow("60 points zoomed") << 1000 << 60.0 << true;
}

// Judges the drawn picture, not the data: one row of pixels across the bars is read and its
// colours are counted. A stray gap or an edge between dense bars would add a second colour.
void FieldChartTest::denseBarsAreAnEvenArea() {
    QFETCH(int, records);
    QFETCH(double, shownPoints);
    QFETCH(bool, outlined);
    // Every value the same: the bars' area has one colour where there are no outlines.
    ChartOfValues chart(std::vector<double>(static_cast<std::size_t>(records), 50.0));
    QVERIFY(chart.Shown());
    QCustomPlot* plot = chart.Chart().Plot();
    if (shownPoints > 0) plot->xAxis->setRange(100.5, 100.5 + shownPoints);
    // The view was just changed, and the pen and the picture below must belong to the new one.
    plot->replot();
    QCPBars* bars = Bars(chart.Viewer());
    QCOMPARE(bars->pen().style() != Qt::NoPen, outlined);

    const QImage picture = plot->grab().toImage();
    const QRect rect = plot->axisRect()->rect();
    // The bars reach from 0 to 50, so the row at 25 runs through the middle of them, clear of
    // their tops and feet.
    const int y = static_cast<int>(plot->yAxis->coordToPixel(25));
    std::set<QRgb> colours;
    // Three pixels at either side are left out, as the border of the plot area is not part of the
    // bars.
    for (int x = rect.left() + 3; x < rect.right() - 3; ++x) colours.insert(picture.pixel(x, y));
    if (outlined) {
        QVERIFY(colours.size() > 1);  // bars, their edges and the gaps between them
    } else {
        QCOMPARE(colours.size(), std::size_t{1});
    }
}

void FieldChartTest::zoomStaysInsideThePoints() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(200);
    QCPAxis* axis = viewer.Window().Chart().Plot()->xAxis;
    // Half a record of room at either end, so that the first and last bars are shown whole.
    QCOMPARE(axis->range(), QCPRange(0.5, 200.5));

    axis->setRange(-50, 30);  // panned past the first point
    // The view is moved back inside and keeps its width: -50 to 30 is 80 wide, and so is 0.5 to
    // 80.5.
    QCOMPARE(axis->range(), QCPRange(0.5, 80.5));
    axis->setRange(150, 400);  // past the last
    // This view is 250 wide, more than the 200 points, so it cannot be moved into place and
    // becomes the whole range.
    QCOMPARE(axis->range(), QCPRange(0.5, 200.5));
    axis->setRange(10, 10.2);  // narrower than a point
    // One record is the narrowest view allowed.
    QCOMPARE(axis->range().size(), 1.0);

    // Zoomed in, labels keep the rule for the points in view.
    axis->setRange(20.5, 120.5);
    // Ticks are worked out when the plot is drawn, so without this they would still be those of
    // the earlier view.
    viewer.Window().Chart().Plot()->replot();
    const QVector<double> ticks = axis->tickVector();
    QVERIFY(ticks.size() >= 2);
    // 100 / 40 = 2.5 goes to the even 2, while the whole chart has 200 / 40 = 5.
    QCOMPARE(ticks[1] - ticks[0], 2.0);                // 100 points in view
    QCOMPARE(viewer.Window().Chart().LabelStep(), 5);  // the whole chart's step stays
}

void FieldChartTest::doubleClickAndRedrawShowAllPoints() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(120);
    QCustomPlot* plot = viewer.Window().Chart().Plot();
    plot->xAxis->setRange(30, 60);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, plot->axisRect()->center());
    // Back to the whole range, half a record of room included.
    QCOMPARE(plot->xAxis->range(), QCPRange(0.5, 120.5));

    plot->xAxis->setRange(30, 60);
    viewer.Window().SelectField(9);
    // A newly selected field starts with all its points, not with the zoom of the field before.
    QCOMPARE(plot->xAxis->range(), QCPRange(0.5, 120.5));

    // The wheel zooms the record axis only.
    const QCPRange values = plot->yAxis->range();
    const QPoint centre = plot->axisRect()->center();
    // An angle of 120 is one notch of an ordinary wheel, turned away from the user. The pointer is
    // at the centre of the plot area, so the wheel acts on the plot and not on an axis beside it.
    QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    // Narrower than the 120 records of the full view, so the notch has zoomed in.
    QVERIFY(plot->xAxis->range().size() < 120);
    QCOMPARE(plot->yAxis->range(), values);
}

// The same point is looked for in both kinds of chart. A bar can be hit along its whole height,
// the line only close to the point, so the places asked differ.
void FieldChartTest::toolTipNamesThePoint() {
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral(","));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(50);
    kelvra::FieldChart& chart = viewer.Window().Chart();
    QCustomPlot* plot = chart.Plot();
    const double value = DumpBuilder::FixtureValue(viewer.Profile(), 17, 12);
    const QString expected =
        QStringLiteral("Record 17, %1\n17012,25").arg(DumpBuilder::FixtureTime(17));

    // Bars: anywhere on the bar.
    const int x = qRound(plot->xAxis->coordToPixel(17));
    // Half the value lies well inside the bar of record 17, far from its top at 17012.25.
    const int middle = qRound(plot->yAxis->coordToPixel(value / 2));
    QCOMPARE(chart.PointTipAt(QPoint(x, middle)), expected);

    // Line: near the point itself.
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(false);
    const int top = qRound(plot->yAxis->coordToPixel(value));
    // One pixel to the side and two below the point are still close enough. Pixel rows count
    // downwards, so adding to the row goes down.
    QCOMPARE(chart.PointTipAt(QPoint(x + 1, top + 2)), expected);
    // Forty pixels below the point there would be a bar, but with the line shown there is nothing
    // to name.
    QCOMPARE(chart.PointTipAt(QPoint(x, top + 40)), QString());
    // Three times the value is 51036.75, above even the last record's 50012.25, so the place is
    // far from the line.
    QCOMPARE(chart.PointTipAt(QPoint(x, qRound(plot->yAxis->coordToPixel(value * 3)))), QString());
}

void FieldChartTest::valueAxisUsesUserSeparator() {
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral(","));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(50);
    QCPAxis* axis = viewer.Window().Chart().Plot()->yAxis;
    // Values up to 50012.25: whole thousands, written without grouping.
    QVERIFY(axis->tickVectorLabels().contains(QStringLiteral("10000")));
    // "OBC" runs from 0 to 2: halves written with the comma.
    viewer.Window().SelectField(4);
    // The loop would also pass if each label were a whole number; this makes sure that a fraction
    // was really written.
    bool anyComma = false;
    for (const QString& label : axis->tickVectorLabels()) {
        QVERIFY2(!label.contains('.'), qPrintable(label));
        anyComma = anyComma || label.contains(',');
    }
    QVERIFY(anyComma);
}

void FieldChartTest::nonFiniteValuesAreMarkedNotCharted_data() {
    QTest::addColumn<bool>("bars");
    QTest::newRow("bars") << true;
    QTest::newRow("line") << false;
}

// Six records with one of each kind that cannot be drawn: infinity at 2, NaN at 4 and minus
// infinity at 5. The finite ones at 1, 3 and 6 must be charted as if alone, and the others must
// appear as marks at the edges of the plot.
void FieldChartTest::nonFiniteValuesAreMarkedNotCharted() {
    QFETCH(bool, bars);
    ChartOfValues chart({1.5, kInf, -2, kNaN, -kInf, 4});
    QVERIFY(chart.Shown());
    chart.Viewer().Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(bars);
    QCustomPlot* plot = chart.Chart().Plot();

    // The value axis spans the finite values, with a margin, and nothing else.
    const QCPRange range = plot->yAxis->range();
    // The finite values run from -2 to 4. The limits allow a margin of less than 1 at either end.
    QVERIFY2(range.lower < -2 && range.lower > -3, qPrintable(QString::number(range.lower)));
    QVERIFY2(range.upper > 4 && range.upper < 5, qPrintable(QString::number(range.upper)));

    // No bar and no line point for them: the line has a gap.
    if (bars) {
        QCPBars* shown = Bars(chart.Viewer());
        QVector<double> keys;
        for (auto it = shown->data()->constBegin(); it != shown->data()->constEnd(); ++it) {
            keys << it->key;
            QVERIFY(std::isfinite(it->value));
        }
        // Records 2, 4 and 5 have no bar at all, and the others keep their own places instead of
        // moving together.
        QCOMPARE(keys, (QVector<double>{1, 3, 6}));
    } else {
        const QCPGraph* line = Line(chart.Viewer());
        // The line keeps all six points, with NaN for the ones not finite, because the plot breaks
        // a line at NaN. Leaving the points out would join records 1 and 3.
        QCOMPARE(line->data()->size(), 6);
        for (int r : {2, 4, 5}) QVERIFY(std::isnan((line->data()->constBegin() + (r - 1))->value));
        QCOMPARE((line->data()->constBegin() + 2)->value, -2.0);
    }

    // Each kind marked at its edge.
    const kelvra::NonFiniteMarks& marks = chart.Chart().Marks();
    QCOMPARE(Keys(marks.Above()), QVector<double>{2});
    QCOMPARE(Keys(marks.Below()), QVector<double>{5});
    QCOMPARE(Keys(marks.NotANumber()), QVector<double>{4});
    // A mark takes its height from the end of the value axis, as its own value has no place there.
    // NaN shares the lower edge with minus infinity.
    QCOMPARE(marks.Above()->data()->constBegin()->value, range.upper);
    QCOMPARE(marks.Below()->data()->constBegin()->value, range.lower);
    QCOMPARE(marks.NotANumber()->data()->constBegin()->value, range.lower);

    // The marks name their records as the points do.
    const int x = qRound(plot->xAxis->coordToPixel(2));
    // MarkPixel gives the pixel row where the mark for such a value is drawn, which is where the
    // pointer has to be.
    const int y = qRound(*marks.MarkPixel(kInf));
    QVERIFY(chart.Chart().PointTipAt(QPoint(x, y)).startsWith(QStringLiteral("Record 2, ")));
    const int x5 = qRound(plot->xAxis->coordToPixel(5));
    QCOMPARE(chart.Chart().PointAt(QPoint(x5, qRound(*marks.MarkPixel(-kInf)))), 5);
    // Record 5 is minus infinity and is marked at the bottom, so the top of its column names no
    // record, and the result is 0.
    QCOMPARE(chart.Chart().PointAt(QPoint(x5, qRound(*marks.MarkPixel(kInf)))), 0);

    // The mean is (1.5 - 2 + 4) / 3 = 1.17. The record numbers count all six values, so the
    // largest is #6 and not the third.
    QCOMPARE(chart.Statistics(),
             QStringLiteral("min -2.00 (#3)   max 4.00 (#6)   mean 1.17; 3 values not finite"));
}

// Reads the drawn picture, since marks can be right in the data and still be cut off at the edge
// of the plot area.
void FieldChartTest::nonFiniteMarksShowAtThePlotEdges() {
    ChartOfValues chart({1.5, kInf, -2, kNaN, -kInf, 4});
    QVERIFY(chart.Shown());
    QCustomPlot* plot = chart.Chart().Plot();
    plot->replot();
    const QImage image = plot->grab().toImage();
    // Plot coordinates are in logical pixels, the grabbed picture in device pixels. On a screen
    // with a ratio of 2 each place has to be doubled.
    const qreal scale = image.devicePixelRatio();
    const QRect area = plot->axisRect()->rect();
    // Mark-coloured pixels in the column of `record`, within 12 pixels of the edge.
    auto markedNear = [&](int record, bool top) {
        const int x = qRound(plot->xAxis->coordToPixel(record) * scale);
        // Goes inwards from the edge one pixel at a time, as the exact row of the mark is not
        // fixed here.
        for (int d = 0; d <= 12; ++d) {
            const int y = qRound((top ? area.top() + d : area.bottom() - d) * scale);
            const QColor pixel = image.pixelColor(x, y);
            const QColor mark = kelvra::NonFiniteMarks::kColour;
            // The differences in red, green and blue are added up, 0 being the very colour of the
            // mark.
            const int off = std::abs(pixel.red() - mark.red()) +
                            std::abs(pixel.green() - mark.green()) +
                            std::abs(pixel.blue() - mark.blue());
            if (off < 60) return true;  // edges of the shapes are smoothed
        }
        return false;
    };
    QVERIFY(markedNear(2, true));
    // Both edges are looked at for each infinity, so a mark at the wrong one, or at both, fails.
    QVERIFY(!markedNear(2, false));
    QVERIFY(markedNear(5, false));
    QVERIFY(!markedNear(5, true));
    QVERIFY(markedNear(4, false));
    // Finite values may have no mark colour at either edge. This also shows that the bars, the
    // axes and the background are not taken for marks.
    for (int finite : {1, 3, 6}) {
        QVERIFY(!markedNear(finite, true));
        QVERIFY(!markedNear(finite, false));
    }
}

// Without a finite value there is nothing to take the value axis or the statistics from. The chart
// must still come up with a usable range, show the marks and state the count.
void FieldChartTest::onlyNonFiniteValuesGiveMarksAndNote() {
    ChartOfValues chart({kNaN, kInf, kInf});
    QVERIFY(chart.Shown());
    QCOMPARE(Bars(chart.Viewer())->data()->size(), 0);
    QCOMPARE(Keys(chart.Chart().Marks().Above()), (QVector<double>{2, 3}));
    QCOMPARE(Keys(chart.Chart().Marks().NotANumber()), QVector<double>{1});
    const QCPRange range = chart.Chart().Plot()->yAxis->range();
    // A range with NaN or infinity in it, or with no height, would leave the marks no place to be
    // drawn.
    QVERIFY(std::isfinite(range.lower) && std::isfinite(range.upper) && range.upper > range.lower);
    QCOMPARE(chart.Statistics(), QStringLiteral("3 values not finite"));

    // A later field of finite values leaves no mark behind.
    chart.Viewer().Window().SelectField(9);
    // Field 9 still holds its fixture values, so marks or a note seen now would be leftovers of
    // field 8.
    QCOMPARE(chart.Chart().Marks().Above()->data()->size(), 0);
    QCOMPARE(chart.Chart().Marks().NotANumber()->data()->size(), 0);
    QVERIFY(!chart.Statistics().contains(QStringLiteral("finite")));
}

// The heights are taken over from the finite values: 1, -3, 2 and 5 of points 1, 5, 6 and 8. With
// three columns each is 8 / 3 wide and its bar stands at its middle, the first at 0.5 + 4 / 3. The
// last column holds 2 and 5 and shows the larger.
void FieldChartTest::barsLeaveNonFiniteValuesOut_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<double>>("keys");
    QTest::addColumn<QVector<double>>("heights");
    // 1, inf, -inf, nan, -3, 2, inf, 5 on the range 0.5 .. 8.5.
    QTest::newRow("a bar a point")
        << 100 << QVector<double>{1, 5, 6, 8} << QVector<double>{1, -3, 2, 5};
    // Three columns: points 1-3, 4-5, 6-8.
    QTest::newRow("a bar a column") << 3 << QVector<double>{0.5 + 4.0 / 3, 0.5 + 4, 0.5 + 20.0 / 3}
                                    << QVector<double>{1, -3, 5};
}

// Calls the bar computation without a window, once with more columns than points and once with
// fewer, as the two cases build their bars differently.
void FieldChartTest::barsLeaveNonFiniteValuesOut() {
    QFETCH(int, columns);
    QFETCH(QVector<double>, keys);
    QFETCH(QVector<double>, heights);
    const std::vector<double> values{1, kInf, -kInf, kNaN, -3, 2, kInf, 5};
    const kelvra::BarSeries series = kelvra::BarsForView(values, 0.5, 8.5, columns, 0.8);
    QCOMPARE(series.Bars.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The middle of a column comes from a division, so the keys are compared with a tolerance.
        // The heights are values passed on unchanged and must be equal.
        QVERIFY(qFuzzyCompare(series.Bars[i].key, keys[i]));
        QCOMPARE(series.Bars[i].value, heights[i]);
    }
}

// The count of records includes the values that are not finite, the mean does not: for 2,
// infinity, -1 the smallest is #3, but the mean is (2 - 1) / 2 = 0.50. Without a finite value the
// note stands alone, and without values the text is empty.
void FieldChartTest::statisticsLeaveNonFiniteValuesOut_data() {
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("all finite") << QVector<double>{2, -1, 5}
                                << "min -1.00 (#2)   max 5.00 (#3)   mean 2.00";
    QTest::newRow("one infinity")
        << QVector<double>{2, kInf, -1}
        << "min -1.00 (#3)   max 2.00 (#1)   mean 0.50; 1 value not finite";
    QTest::newRow("both infinities and nan")
        << QVector<double>{-kInf, 3, kNaN, kInf, 1}
        << "min 1.00 (#5)   max 3.00 (#2)   mean 2.00; 3 values not finite";
    QTest::newRow("none finite") << QVector<double>{kNaN, -kInf} << "2 values not finite";
    // One value takes the singular, "1 value".
    QTest::newRow("one, not finite") << QVector<double>{kInf} << "1 value not finite";
    QTest::newRow("no values") << QVector<double>{} << "";
}

void FieldChartTest::statisticsLeaveNonFiniteValuesOut() {
    QFETCH(QVector<double>, values);
    QFETCH(QString, text);
    const kelvra::FieldStatistics stats =
        kelvra::FieldStatistics::Of(std::span<const double>(values.constData(), values.size()));
    // The last argument is the decimal separator. The profile and field 8 are passed along for the
    // way the numbers are written; two decimals are expected here.
    QCOMPARE(kelvra::StatisticsText(kelvra::EpsProfile(), 8, stats, "."), text);
}

void FieldChartTest::spanStatistics_data() {
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("figures");
    // Records 2 to 4 of 1, nan, 3, inf, 5: one finite value, sd 0 (fewer than two).
    QTest::newRow("values not finite inside")
        << QVector<double>{1, kNaN, 3, kInf, 5} << 2 << 4
        << "min 3.00 (#3)   max 3.00 (#3)   mean 3.00   sd 0.00; 2 values not finite";
    // Records 4 and 5 of 1, 2, 3, 10, 20: mean 15, deviations -5 and 5, squares 50, / 1,
    // root 7.0711.
    QTest::newRow("two values") << QVector<double>{1, 2, 3, 10, 20} << 4 << 5
                                << "min 10.00 (#4)   max 20.00 (#5)   mean 15.00   sd 7.07";
    // A span beyond the values is clipped to them: records 4 and 5 again.
    QTest::newRow("clipped") << QVector<double>{1, 2, 3, 10, 20} << 4 << 9
                             << "min 10.00 (#4)   max 20.00 (#5)   mean 15.00   sd 7.07";
    QTest::newRow("nothing finite")
        << QVector<double>{kNaN, kNaN} << 1 << 2 << "2 values not finite";
}

// The figures are worked out for the span alone, but the record numbers in them count from the
// start of the field. The texts give the same figures with less and less about the span before
// them, from the longest form to the shortest.
void FieldChartTest::spanStatistics() {
    QFETCH(QVector<double>, values);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, figures);
    const kelvra::FieldStatistics stats = kelvra::FieldStatistics::OfRecords(
        std::span<const double>(values.constData(), values.size()), first, last);
    const kelvra::RecordSpan span{first, last, QStringLiteral("10:00:00"),
                                  QStringLiteral("10:00:09")};
    const QStringList texts =
        kelvra::SpanStatisticsTexts(kelvra::EpsProfile(), 8, span, stats, ".");
    // Counts the span as asked for, not as clipped: records 4 to 9 are six, although there are
    // values for just two of them.
    const QString records = QString::number(last - first + 1);
    QCOMPARE(
        texts,
        (QStringList{
            QStringLiteral("span #%1\u2013#%2 (%3 records, "
                           "10:00:00\u201310:00:09): %4")
                .arg(first)
                .arg(last)
                .arg(records, figures),
            QStringLiteral("span (%1 records, 10:00:00\u201310:00:09): %2").arg(records, figures),
            QStringLiteral("span 10:00:00\u201310:00:09: %1").arg(figures),
            QStringLiteral("span: %1").arg(figures)}));
    // One record: its time alone.
    const kelvra::RecordSpan one{3, 3, QStringLiteral("10:00:02"), QStringLiteral("10:00:02")};
    const std::vector<double> three = {1.0, 2.0, 4.5};
    // Record 3 alone has the value 4.5, so the smallest, the largest and the mean are the same and
    // the deviation is 0. The comma is the separator passed in, and the single time replaces the
    // range.
    QCOMPARE(kelvra::SpanStatisticsTexts(kelvra::EpsProfile(), 8, one,
                                         kelvra::FieldStatistics::OfRecords(three, 3, 3), ",")
                 .front(),
             QStringLiteral("span #3 (1 record, 10:00:02): min 4,50 (#3)   max 4,50 (#3)   "
                            "mean 4,50   sd 0,00"));
}

// The times stand alone when both stamps are of one day. Across midnight they would be ambiguous,
// so month and day go before them. A stamp without a time is shown as it is, and its partner of
// the same day still shows the time alone.
void FieldChartTest::spanTimes_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("firstShown");
    QTest::addColumn<QString>("lastShown");
    QTest::newRow("one day") << "2017-08-29 13:56:03 UTC"
                             << "2017-08-29 14:13:37 UTC"
                             << "13:56:03"
                             << "14:13:37";
    QTest::newRow("across midnight") << "2017-08-29 20:02:15 UTC"
                                     << "2017-08-30 19:56:34 UTC"
                                     << "08-29 20:02:15"
                                     << "08-30 19:56:34";
    QTest::newRow("short stamp") << "2017-08-29"
                                 << "2017-08-29 10:00:00 UTC"
                                 << "2017-08-29"
                                 << "10:00:00";
}

// Records 4 and 9 are arbitrary and must come back unchanged; the shown times depend on the two
// stamps.
void FieldChartTest::spanTimes() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, firstShown);
    QFETCH(QString, lastShown);
    const std::string firstStamp = first.toStdString();
    const std::string lastStamp = last.toStdString();
    const kelvra::RecordSpan span = kelvra::MakeRecordSpan(4, 9, firstStamp, lastStamp);
    QCOMPARE(span.First, 4);
    QCOMPARE(span.Last, 9);
    QCOMPARE(span.FirstTime, firstShown);
    QCOMPARE(span.LastTime, lastShown);
}

QTEST_MAIN(FieldChartTest)
#include "test_field_chart.moc"
