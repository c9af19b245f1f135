// The limits of the selected field on the chart: a line at each bound, caution dashed in its
// amber and alarm dash-dotted in its red, the values beyond a bound in that level's colour, and
// a value axis that takes in the bounds near the values; in the screenshot too.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "chart/field_chart.h"
#include "chart/level_overlay.h"
#include "chart/limit_lines.h"
#include "kelvra/limits.h"
#include "look/window_style.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::TakeScreenshot;
using kelvra::test::ViewerHarness;

namespace {

constexpr int kField = 8;  // EPS "Battery Volt"

// Red low 6500, yellow low 7000, yellow high 8400, red high 8600 on field 8.
kelvra::Limits BatteryLimits() {
    kelvra::Limits limits(kelvra::EpsProfile().FieldCount);
    limits.Set(kField, {6500.0, 7000.0, 8400.0, 8600.0});
    return limits;
}

// An EPS window whose field 8 holds `values`, with `limits`, the field selected.
void Chart(ViewerHarness& viewer, const std::vector<double>& values, const kelvra::Limits& limits,
           bool bars) {
    QVERIFY(viewer.Show());
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(bars);
    viewer.LoadRecords(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        viewer.Store().MutableValues(static_cast<int>(i) + 1)[kField] = values[i];
    }
    viewer.Window().Chart().SetLimits(&limits);
    viewer.Window().SelectField(kField);
}

template <typename DataContainer>
QList<double> Keys(const DataContainer& data) {
    QList<double> keys;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) keys << it->key;
    return keys;
}

// How many pixels of `picture`'s row `y` between `left` and `right` are close to `colour`.
int PixelsOf(const QImage& picture, int y, int left, int right, const QColor& colour) {
    int count = 0;
    for (int x = left; x <= right; ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) < 30 &&
            std::abs(pixel.green() - colour.green()) < 30 &&
            std::abs(pixel.blue() - colour.blue()) < 30) {
            ++count;
        }
    }
    return count;
}

}  // namespace

class ChartLimitsTest : public QObject {
    Q_OBJECT

  private slots:
    void boundsAreLinesOfTheirLevel();
    void valuesBeyondABoundTakeItsColour_data();
    void valuesBeyondABoundTakeItsColour();
    void valueAxisTakesInNearBounds();
    void otherFieldsDrawNoBounds();
    void screenshotShowsTheBounds();
};

void ChartLimitsTest::boundsAreLinesOfTheirLevel() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const kelvra::Limits limits = BatteryLimits();
    Chart(viewer, {7200, 7300, 8000}, limits, true);
    const std::vector<const QCPItemStraightLine*> lines =
        viewer.Window().Chart().BoundLines().Shown();
    QCOMPARE(lines.size(), 4u);
    const QList<double> at = {6500, 7000, 8400, 8600};
    const QList<bool> alarm = {true, false, false, true};
    for (int i = 0; i < 4; ++i) {
        const QCPItemStraightLine* line = lines[static_cast<std::size_t>(i)];
        // Horizontal: both points at the bound's value.
        QCOMPARE(line->point1->coords().y(), at[i]);
        QCOMPARE(line->point2->coords().y(), at[i]);
        QCOMPARE(line->pen().color(), alarm[i] ? kelvra::kAlarmColour : kelvra::kCautionColour);
        QCOMPARE(line->pen().style(),
                 alarm[i] ? kelvra::LimitLines::kAlarmDash : kelvra::LimitLines::kCautionDash);
    }
    // Apart in greyscale: by their dashes.
    QVERIFY(kelvra::LimitLines::kAlarmDash != kelvra::LimitLines::kCautionDash);

    // Only the bounds there are: a field with a red high alone.
    kelvra::Limits highOnly(kelvra::EpsProfile().FieldCount);
    highOnly.Set(kField, {std::nullopt, std::nullopt, std::nullopt, 9000.0});
    viewer.Window().Chart().SetLimits(&highOnly);
    QCOMPARE(viewer.Window().Chart().BoundLines().Shown().size(), 1u);
    QCOMPARE(viewer.Window().Chart().BoundLines().Shown()[0]->point1->coords().y(), 9000.0);
    viewer.Window().Chart().SetLimits(nullptr);
    QVERIFY(viewer.Window().Chart().BoundLines().Shown().empty());
}

void ChartLimitsTest::valuesBeyondABoundTakeItsColour_data() {
    QTest::addColumn<bool>("bars");
    QTest::newRow("bars") << true;
    QTest::newRow("line") << false;
}

void ChartLimitsTest::valuesBeyondABoundTakeItsColour() {
    QFETCH(bool, bars);
    ViewerHarness viewer(kelvra::EpsProfile());
    const kelvra::Limits limits = BatteryLimits();
    // Inside, caution low, caution high, alarm high, alarm low, on the yellow bound (inside).
    Chart(viewer, {7200, 6900, 8500, 8700, 6400, 7000}, limits, bars);
    const kelvra::LevelOverlay& levels = viewer.Window().Chart().Levels();
    if (bars) {
        QCOMPARE(Keys(*levels.CautionBars()->data()), (QList<double>{2, 3}));
        QCOMPARE(Keys(*levels.AlarmBars()->data()), (QList<double>{4, 5}));
        QCOMPARE(levels.CautionBars()->brush().color(), kelvra::kCautionColour);
        QCOMPARE(levels.AlarmBars()->brush().color(), kelvra::kAlarmColour);
        QVERIFY(levels.CautionPoints()->data()->isEmpty());
    } else {
        QCOMPARE(Keys(*levels.CautionPoints()->data()), (QList<double>{2, 3}));
        QCOMPARE(Keys(*levels.AlarmPoints()->data()), (QList<double>{4, 5}));
        QCOMPARE(levels.AlarmPoints()->scatterStyle().brush().color(), kelvra::kAlarmColour);
        QVERIFY(levels.CautionBars()->data()->isEmpty());
    }
}

void ChartLimitsTest::valueAxisTakesInNearBounds() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const kelvra::Limits limits = BatteryLimits();
    // Values 7100 to 7300 on a line: yellow low 7000 lies 100 below, red low 6500 600 below,
    // yellow high 8400 1100 above; within 200 (the values' height) only yellow low.
    Chart(viewer, {7100, 7300, 7200}, limits, false);
    const QCPRange range = viewer.Window().Chart().Plot()->yAxis->range();
    QVERIFY2(range.lower < 7000 && range.lower > 6500, qPrintable(QString::number(range.lower)));
    QVERIFY2(range.upper > 7300 && range.upper < 8400, qPrintable(QString::number(range.upper)));
}

void ChartLimitsTest::otherFieldsDrawNoBounds() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const kelvra::Limits limits = BatteryLimits();
    Chart(viewer, {7200, 6900, 8700}, limits, true);
    // An added field is drawn without bounds of its own or colours; the selected field keeps its.
    viewer.Window().Chart().ToggleAddedField(9);
    QCOMPARE(viewer.Window().Chart().BoundLines().Shown().size(), 4u);
    QCOMPARE(viewer.Window().Chart().Levels().AlarmBars()->data()->size(), 1);
    // Another field selected: no limits, no lines, no colours.
    viewer.Window().SelectField(9);
    QVERIFY(viewer.Window().Chart().BoundLines().Shown().empty());
    QVERIFY(viewer.Window().Chart().Levels().AlarmBars()->data()->isEmpty());
    QVERIFY(viewer.Window().Chart().Levels().CautionBars()->data()->isEmpty());
}

void ChartLimitsTest::screenshotShowsTheBounds() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         "IMAGE_PATH=" + QFile::encodeName(pictures.path()) + "/\r\n");
    const kelvra::Limits limits = BatteryLimits();
    // Low bars, so that the bounds cross the plot above them, over white.
    Chart(viewer, {6000, 6100, 6200, 6300}, limits, true);
    TakeScreenshot(viewer.Window());
    const QStringList bmps = QDir(pictures.path()).entryList({"*.bmp"}, QDir::Files);
    QCOMPARE(bmps.size(), 1);
    const QImage picture(pictures.filePath(bmps.front()));
    QVERIFY(!picture.isNull());
    QCustomPlot* plot = viewer.Window().Chart().Plot();
    QWidget* client = ClientAreaOf(viewer.Window());
    const QRect rect = plot->axisRect()->rect();
    const int left = plot->mapTo(client, rect.topLeft()).x() + 2;
    const int right = plot->mapTo(client, rect.topRight()).x() - 2;
    auto rowOf = [&](double value) {
        return plot->mapTo(client, QPoint(0, static_cast<int>(plot->yAxis->coordToPixel(value))))
            .y();
    };
    // Dashed: a good share of the row in the level's colour, not all of it.
    const int width = right - left + 1;
    // The line is two pixels thick around its value's row.
    auto pixelsNear = [&](double value, const QColor& colour) {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            most = std::max(most, PixelsOf(picture, rowOf(value) + dy, left, right, colour));
        }
        return most;
    };
    const int caution = pixelsNear(7000, kelvra::kCautionColour);
    const int alarm = pixelsNear(6500, kelvra::kAlarmColour);
    QVERIFY2(caution > width / 3 && caution < width, qPrintable(QString::number(caution)));
    QVERIFY2(alarm > width / 3 && alarm < width, qPrintable(QString::number(alarm)));
}

QTEST_MAIN(ChartLimitsTest)
#include "test_chart_limits.moc"
