// Selecting a field: the frame caption with the unit, exactly one highlighted value box, the
// option buttons, and what a load selects.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "chart/field_chart.h"
#include "grid/field_grid.h"
#include "viewer_harness.h"

using kelvra::FieldGrid;
using kelvra::test::ViewerHarness;

namespace {

// Each test builds its own viewer through the harness, in most cases loads records, then selects a
// field by a direct call or a mouse click. The outcome is read back from the widgets, which are
// looked up by object name with the field number in it, and from the chart's point count. Two
// paths are kept apart: a load selects the profile's default field and marks its option button,
// while SelectField on its own moves the caption and the highlight but marks no button. The
// helpers that follow read the caption, the box colours and the marked options.
const kelvra::TelemetryProfile& ProfileNamed(const QString& name) {
    // A data row must give a name that FindProfile knows, because its result is dereferenced at
    // once.
    return *kelvra::FindProfile(name.toStdString());
}

QString Caption(ViewerHarness& viewer) {
    return viewer.Find<QGroupBox>(QStringLiteral("Frame1"))->title();
}

// Fails unless `field`'s box alone is pale yellow and every other box is white.
void VerifyHighlightOnly(ViewerHarness& viewer, int field) {
    for (int other = 0; other < viewer.Profile().FieldCount; ++other) {
        auto* box = viewer.Find<QLineEdit>(QStringLiteral("Text1_%1").arg(other));
        QVERIFY(box);
        const QColor expected =
            other == field ? FieldGrid::kHighlightColour : FieldGrid::kPlainBoxColour;
        QVERIFY2(box->palette().color(QPalette::Base) == expected, qPrintable(box->objectName()));
    }
}

QStringList CheckedOptions(ViewerHarness& viewer) {
    QStringList checked;
    // The search is recursive and ignores visibility, so a button left marked on a hidden tab page
    // is found as well.
    for (QRadioButton* option : viewer.Window().findChildren<QRadioButton*>()) {
        if (option->isChecked()) checked << option->objectName();
    }
    return checked;
}

}  // namespace

class FieldSelectionTest : public QObject {
    Q_OBJECT

  private slots:
    void captionNamesUnit_data();
    void captionNamesUnit();
    void loadSelectsDefaultField_data();
    void loadSelectsDefaultField();
    void selectionHighlightsOneBox();
    void unseenCellsTakePart();
    void clickingAnOptionSelectsIt();
    void selectingAgainLeavesSameState();
    void selectionBeforeAnyLoad();
};

// A unit follows the name in parentheses. A field without one, such as EPS 27, must show the bare
// name with no empty parentheses.
void FieldSelectionTest::captionNamesUnit_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("EPS with unit") << "eps" << 8 << "Battery Volt (mV)";
    QTest::newRow("EPS without unit") << "eps" << 27 << "Boot Counter";
    QTest::newRow("EPS degrees") << "eps" << 28 << "Temp Batt 1 (C)";
    QTest::newRow("ADCS with unit") << "adcs" << 25 << "Gyro_Temp (C)";
    QTest::newRow("ADCS unseen field") << "adcs" << 1 << "RT_Packet_ID";
    QTest::newRow("HighFreq bare name") << "highfreq" << 86 << "EPS_V_bat";
}

void FieldSelectionTest::captionNamesUnit() {
    QFETCH(QString, profile);
    QFETCH(int, field);
    QFETCH(QString, caption);
    ViewerHarness viewer(ProfileNamed(profile));
    viewer.LoadRecords(3);
    viewer.Window().SelectField(field);
    QCOMPARE(viewer.Window().SelectedField(), field);
    QCOMPARE(Caption(viewer), caption);
}

// ADCS and EPS both default to field 12, so the caption is what tells the two rows apart.
void FieldSelectionTest::loadSelectsDefaultField_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("HighFreq") << "highfreq" << 26 << "ADC sens_sun_6";
    QTest::newRow("ADCS") << "adcs" << 12 << "sens_gyr_3";
    QTest::newRow("EPS") << "eps" << 12 << "Sun Current (mA)";
}

void FieldSelectionTest::loadSelectsDefaultField() {
    QFETCH(QString, profile);
    QFETCH(int, field);
    QFETCH(QString, caption);
    ViewerHarness viewer(ProfileNamed(profile));
    viewer.LoadRecords(20);
    // Moves the selection away from the default. Without this step the checks below would pass
    // even if the second load left the selection alone.
    viewer.Window().SelectField(5);
    viewer.LoadRecords(20, QStringLiteral("second.sql"));
    QCOMPARE(viewer.Window().SelectedField(), field);
    QCOMPARE(Caption(viewer), caption);
    QCOMPARE(CheckedOptions(viewer), QStringList{QStringLiteral("Option1_%1").arg(field)});
    VerifyHighlightOnly(viewer, field);
    // Two loads of 20 records leave 20 points, not 40: the second load replaces the first.
    QCOMPARE(viewer.Window().Chart().PointCount(), 20);
}

void FieldSelectionTest::selectionHighlightsOneBox() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(5);
    viewer.Window().SelectField(8);
    VerifyHighlightOnly(viewer, 8);
    // The load marked option 12; a selection clears every other option and never marks its own.
    QCOMPARE(CheckedOptions(viewer), QStringList());
    QCOMPARE(viewer.Window().Chart().PointCount(), 5);
}

void FieldSelectionTest::unseenCellsTakePart() {
    ViewerHarness viewer(kelvra::AdcsProfile());
    viewer.LoadRecords(4);
    viewer.Window().SelectField(0);
    VerifyHighlightOnly(viewer, 0);
    // Field 0 must be filled in like the others, so its box is compared with the text expected for
    // record 1.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_0"))->text(),
             viewer.ExpectedValueText(1, 0));
    viewer.Window().SelectField(30);
    VerifyHighlightOnly(viewer, 30);
}

void FieldSelectionTest::clickingAnOptionSelectsIt() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // The window has to be shown first, or isVisible() below would be false.
    QVERIFY(viewer.Show());
    viewer.LoadRecords(10);
    auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_8"));
    QVERIFY(option->isVisible());
    // Clicks near the left edge at half height, since a radio button reacts on its indicator and
    // label and not on spare width to the right.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    QCOMPARE(viewer.Window().SelectedField(), 8);
    QCOMPARE(Caption(viewer), QStringLiteral("Battery Volt (mV)"));
    // The click marks option 8 and the mark that the load put on 12 is gone.
    QCOMPARE(CheckedOptions(viewer), QStringList{QStringLiteral("Option1_8")});
    VerifyHighlightOnly(viewer, 8);
}

void FieldSelectionTest::selectingAgainLeavesSameState() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(50);
    // As after a load: selected, then its option marked, then selected once more.
    viewer.Window().SelectField(12);
    viewer.Window().Grid().CheckOption(12);
    viewer.Window().SelectField(12);
    QCOMPARE(viewer.Window().SelectedField(), 12);
    QCOMPARE(Caption(viewer), QStringLiteral("Sun Current (mA)"));
    // The last SelectField clears the other options but not its own, so the mark set by
    // CheckOption survives it.
    QCOMPARE(CheckedOptions(viewer), QStringList{QStringLiteral("Option1_12")});
    VerifyHighlightOnly(viewer, 12);
    QCOMPARE(viewer.Window().Chart().PointCount(), 50);
}

void FieldSelectionTest::selectionBeforeAnyLoad() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.Window().SelectField(8);
    VerifyHighlightOnly(viewer, 8);
    // Record 1 of a store that no load has written: all zeros, no timestamp.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_8"))->text(), QStringLiteral("0.00"));
    // Field 21 shows "0" where field 8 shows "0.00": the number format depends on the field, even
    // for an unwritten record.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_21"))->text(), QStringLiteral("0"));
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(), QString());
    // The boxes show record 1 although nothing is loaded, but the chart draws no point for it.
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
}

QTEST_MAIN(FieldSelectionTest)
#include "test_field_selection.moc"
