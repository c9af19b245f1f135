// Fields compared on the chart: Ctrl+click on a field's name adds it (and again removes it), up
// to four fields, each a line of its own colour on a value axis of that colour shared by its
// unit, named in a legend above the plot; a plain click returns to one field; a load keeps them.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "chart/compare_fields.h"
#include "chart/compare_plots.h"
#include "chart/field_chart.h"
#include "grid/field_grid.h"
#include "navigator/record_navigator.h"
#include "viewer_harness.h"

using kelvra::CompareFields;
using kelvra::test::DumpBuilder;
using kelvra::test::ViewerHarness;

namespace {

// EPS fields: 8 "Battery Volt" and 5 "vboost_PV1" in mV, 9 "In Curr 1" and 10 "In Curr 2" in
// mA, 28 "Temp Batt 1" in C.
constexpr int kBattery = 8;
constexpr int kBoost = 5;
constexpr int kCurrent1 = 9;
constexpr int kCurrent2 = 10;
constexpr int kTemperature = 28;

kelvra::FieldChart& Chart(ViewerHarness& viewer) {
    return viewer.Window().Chart();
}

void ClickField(ViewerHarness& viewer, int field, Qt::KeyboardModifiers modifiers = {}) {
    auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_%1").arg(field));
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton, modifiers, QPoint(6, option->height() / 2));
}

void CtrlClickField(ViewerHarness& viewer, int field) {
    ClickField(viewer, field, Qt::ControlModifier);
}

QStringList CheckedOptions(ViewerHarness& viewer) {
    QStringList checked;
    for (QRadioButton* option : viewer.Window().findChildren<QRadioButton*>()) {
        if (option->isChecked()) checked << option->objectName();
    }
    return checked;
}

QStringList LegendTexts(QCustomPlot* plot) {
    QStringList texts;
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i))) {
            texts << item->plottable()->name();
        }
    }
    return texts;
}

}  // namespace

class ChartCompareTest : public QObject {
    Q_OBJECT

  private slots:
    void toggleKeepsFourFieldsAndTheirColours();
    void ctrlClickAddsAndRemovesFields();
    void plainClickReturnsToOneField();
    void fieldsOfOneUnitShareAnAxis();
    void legendStaysAboveThePlot();
    void loadKeepsTheAddedFields();
    void hoverTellsEveryField();
    void clickPicksTheRecordWhileComparing();
};

void ChartCompareTest::toggleKeepsFourFieldsAndTheirColours() {
    CompareFields fields;
    using Change = CompareFields::Change;
    QCOMPARE(fields.Toggle(3, 3), Change::Selected);
    QCOMPARE(fields.Toggle(4, 3), Change::Added);
    QCOMPARE(fields.Toggle(5, 3), Change::Added);
    QCOMPARE(fields.Toggle(6, 3), Change::Added);
    QCOMPARE(fields.Toggle(7, 3), Change::Full);  // with the selected field, four
    QCOMPARE(fields.Toggle(5, 3), Change::Removed);
    // The freed colour goes to the next field; the others keep theirs.
    QCOMPARE(fields.Toggle(7, 3), Change::Added);
    const std::vector<CompareFields::Added>& added = fields.Fields();
    QCOMPARE(added.size(), 3u);
    QCOMPARE(added[0].Field, 4);
    QCOMPARE(added[0].Slot, 0);
    QCOMPARE(added[1].Field, 6);
    QCOMPARE(added[1].Slot, 2);
    QCOMPARE(added[2].Field, 7);
    QCOMPARE(added[2].Slot, 1);
    // A selection of an added field takes it out; fields beyond the record go too.
    fields.KeepFor(6, 7);
    QCOMPARE(fields.Fields().size(), 1u);
    QCOMPARE(fields.Fields()[0].Field, 4);
    fields.Clear();
    QVERIFY(fields.Fields().empty());
    // Colours apart from each other and from the selected field's blue.
    QVERIFY(CompareFields::ColourOf(0) != CompareFields::ColourOf(1));
    QVERIFY(CompareFields::ColourOf(1) != CompareFields::ColourOf(2));
    QVERIFY(CompareFields::ColourOf(0) != CompareFields::ColourOf(2));
}

void ChartCompareTest::ctrlClickAddsAndRemovesFields() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    ClickField(viewer, kBattery);
    const QString caption = Chart(viewer).Frame()->title();

    for (int field : {kCurrent1, kTemperature, kBoost}) CtrlClickField(viewer, field);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kTemperature, kBoost}));
    // A fifth field is refused, the selected field can't be added to itself.
    CtrlClickField(viewer, kCurrent2);
    CtrlClickField(viewer, kBattery);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kTemperature, kBoost}));
    QCOMPARE(Chart(viewer).Compared().Added().size(), 3u);
    // The selected field stays the one that the grid highlights and the frame names.
    QCOMPARE(viewer.Window().SelectedField(), kBattery);
    QCOMPARE(CheckedOptions(viewer), QStringList{QStringLiteral("Option1_8")});
    QCOMPARE(viewer.Window().Grid().ValueBoxColour(kBattery), kelvra::FieldGrid::kHighlightColour);
    QCOMPARE(viewer.Window().Grid().ValueBoxColour(kCurrent1), kelvra::FieldGrid::kPlainBoxColour);
    QCOMPARE(Chart(viewer).Frame()->title(), caption);

    // Again removes it.
    CtrlClickField(viewer, kTemperature);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kBoost}));
    QVERIFY(Chart(viewer).Compared().GraphOf(kTemperature) == nullptr);
    CtrlClickField(viewer, kCurrent2);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kBoost, kCurrent2}));
    // From the keyboard: Ctrl+Space on a field's name.
    auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_%1").arg(kCurrent1));
    option->setFocus();
    QTest::keyClick(option, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kBoost, kCurrent2}));
    QTest::keyClick(option, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kBoost, kCurrent2, kCurrent1}));
    QCOMPARE(viewer.Window().SelectedField(), kBattery);
    // Each added line holds the field's values.
    const QCPGraph* graph = Chart(viewer).Compared().GraphOf(kCurrent2);
    QVERIFY(graph);
    QCOMPARE(graph->data()->size(), 30);
    QCOMPARE(graph->data()->at(6)->value,
             DumpBuilder::FixtureValue(viewer.Profile(), 7, kCurrent2));
}

void ChartCompareTest::plainClickReturnsToOneField() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    ClickField(viewer, kBattery);
    QCustomPlot* plot = Chart(viewer).Plot();
    const QRect alone = plot->axisRect()->outerRect();
    CtrlClickField(viewer, kCurrent1);
    CtrlClickField(viewer, kTemperature);
    QVERIFY(plot->legend->visible());
    QVERIFY(plot->axisRect()->outerRect() != alone);  // room for the legend and the axes

    ClickField(viewer, kCurrent2);
    QVERIFY(Chart(viewer).AddedFields().empty());
    QCOMPARE(viewer.Window().SelectedField(), kCurrent2);
    QCOMPARE(CheckedOptions(viewer), QStringList{QStringLiteral("Option1_10")});
    QVERIFY(!plot->legend->visible());
    // The plot has its whole room again.
    QCOMPARE(plot->axisRect()->outerRect(), alone);
    QCOMPARE(plot->axisRect()->axes(QCPAxis::atRight).size(), 1);  // the library's own, hidden
    QVERIFY(!plot->yAxis2->visible());
    // A plain click on an added field makes it the selected one, alone.
    CtrlClickField(viewer, kCurrent1);
    ClickField(viewer, kCurrent1);
    QVERIFY(Chart(viewer).AddedFields().empty());
    QCOMPARE(viewer.Window().SelectedField(), kCurrent1);
}

void ChartCompareTest::fieldsOfOneUnitShareAnAxis() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    ClickField(viewer, kBattery);
    for (int field : {kBoost, kCurrent1, kCurrent2}) CtrlClickField(viewer, field);
    const kelvra::ComparePlots& compared = Chart(viewer).Compared();
    QCustomPlot* plot = Chart(viewer).Plot();

    // mV with the selected field's axis; both mA fields on one axis at the right, in the
    // colour of the first.
    QCOMPARE(compared.AxisOf(kBoost), plot->yAxis);
    QCPAxis* amperes = compared.AxisOf(kCurrent1);
    QVERIFY(amperes && amperes != plot->yAxis);
    QCOMPARE(compared.AxisOf(kCurrent2), amperes);
    QCOMPARE(amperes->axisType(), QCPAxis::atRight);
    QCOMPARE(amperes->label(), QStringLiteral("mA"));
    QCOMPARE(amperes->tickLabelColor(), compared.GraphOf(kCurrent1)->pen().color());
    QVERIFY(compared.GraphOf(kCurrent1)->pen().color() !=
            compared.GraphOf(kCurrent2)->pen().color());
    // Every line within its axis' range, the shared axis taking in both fields.
    for (int field : {kBoost, kCurrent1, kCurrent2}) {
        const QCPGraph* graph = compared.GraphOf(field);
        bool found = false;
        const QCPRange values = graph->getValueRange(found);
        QVERIFY(found);
        QVERIFY(graph->valueAxis()->range().contains(values.lower));
        QVERIFY(graph->valueAxis()->range().contains(values.upper));
    }

    // A field of a third unit gets an axis of its own.
    CtrlClickField(viewer, kCurrent2);
    CtrlClickField(viewer, kTemperature);
    QVERIFY(compared.AxisOf(kTemperature) != amperes);
    QVERIFY(compared.AxisOf(kTemperature) != plot->yAxis);
    QCOMPARE(compared.AxisOf(kTemperature)->label(), QStringLiteral("C"));
}

void ChartCompareTest::legendStaysAboveThePlot() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    ClickField(viewer, kBattery);
    for (int field : {kBoost, kCurrent1, kTemperature}) CtrlClickField(viewer, field);
    QCustomPlot* plot = Chart(viewer).Plot();
    QVERIFY(plot->legend->visible());
    QCOMPARE(LegendTexts(plot),
             (QStringList{QStringLiteral("Battery Volt (mV)"), QStringLiteral("vboost_PV1 (mV)"),
                          QStringLiteral("In Curr 1 (mA)"), QStringLiteral("Temp Batt 1 (C)")}));
    // Its whole row lies above the plot, and every name fits in the chart's width.
    const QRect legend = plot->legend->outerRect();
    QVERIFY2(
        legend.bottom() <= plot->axisRect()->top(),
        qPrintable(QStringLiteral("%1 > %2").arg(legend.bottom()).arg(plot->axisRect()->top())));
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        QVERIFY(plot->legend->item(i)->outerRect().right() <= plot->width());
    }
}

void ChartCompareTest::loadKeepsTheAddedFields() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    CtrlClickField(viewer, kCurrent1);
    CtrlClickField(viewer, kTemperature);
    viewer.LoadRecords(20, QStringLiteral("second.sql"));
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kTemperature}));
    QCOMPARE(Chart(viewer).Compared().GraphOf(kTemperature)->data()->size(), 20);
    // The load selects the default field; the legend names it first.
    QCOMPARE(viewer.Window().SelectedField(), viewer.Profile().DefaultField);
    QCOMPARE(LegendTexts(Chart(viewer).Plot()).front(), QStringLiteral("Sun Current (mA)"));
    // The bar/line switch keeps them too.
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setChecked(false);
    QCOMPARE(Chart(viewer).AddedFields(), (std::vector<int>{kCurrent1, kTemperature}));
}

void ChartCompareTest::hoverTellsEveryField() {
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral(","));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    viewer.Store().MutableValues(7)[kBattery] = 7123.5;
    viewer.Store().MutableValues(7)[kCurrent1] = -42.25;
    viewer.Window().SelectField(kBattery);
    CtrlClickField(viewer, kCurrent1);
    QCustomPlot* plot = Chart(viewer).Plot();
    // Anywhere above record 7, near no point of the selected field.
    const QPoint at(static_cast<int>(std::lround(plot->xAxis->coordToPixel(7.2))),
                    plot->axisRect()->top() + 3);
    QCOMPARE(Chart(viewer).PointTipAt(at),
             QStringLiteral("Record 7, %1\nBattery Volt: 7123,5\nIn Curr 1: -42,25")
                 .arg(DumpBuilder::FixtureTime(7)));
    // Outside the plot: nothing.
    QCOMPARE(Chart(viewer).PointTipAt(QPoint(at.x(), plot->axisRect()->bottom() + 10)), QString());
}

void ChartCompareTest::clickPicksTheRecordWhileComparing() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    CtrlClickField(viewer, kCurrent1);
    CtrlClickField(viewer, kTemperature);
    QCustomPlot* plot = Chart(viewer).Plot();
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      QPoint(static_cast<int>(std::lround(plot->xAxis->coordToPixel(23))),
                             plot->axisRect()->center().y()));
    QCOMPARE(viewer.Window().Navigator().Position(), 23);
}

QTEST_MAIN(ChartCompareTest)
#include "test_chart_compare.moc"
