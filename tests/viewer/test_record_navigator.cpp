// The navigator HScroll1, the record box Text2 and the value panel: what a load, a move, the
// keyboard and a drag of the thumb show.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "chart/field_chart.h"
#include "navigator/record_navigator.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::ViewerHarness;

namespace {

// Fails unless every value box of `viewer` and the timestamp label Label3 show `record`.
void VerifyShowsRecord(ViewerHarness& viewer, int record) {
    // Covers unseen boxes too, since each field has a box named after its index, from Text1_0 up
    // to FieldCount - 1. A failed QVERIFY or QCOMPARE returns from this helper and not from its
    // caller: the test is marked as failed, yet its next lines still run.
    for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
        auto* box = viewer.Find<QLineEdit>(QStringLiteral("Text1_%1").arg(field));
        QVERIFY(box);
        QCOMPARE(box->text(), viewer.ExpectedValueText(record, field));
    }
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             DumpBuilder::FixtureTimestamp(record));
}

QString RecordBoxText(ViewerHarness& viewer) {
    return viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text();
}

QScrollBar* Navigator(ViewerHarness& viewer) {
    return viewer.Find<QScrollBar>(QStringLiteral("HScroll1"));
}

}  // namespace

// Qt Test runs the private slots in the order declared, and runs a slot X once per row when X_data
// exists. The class has no fields: each test builds its own ViewerHarness, so no loaded file or
// navigator position carries over from one test or row to the next.
class RecordNavigatorTest : public QObject {
    Q_OBJECT

  private slots:
    void firstLoadShowsRecordOne();
    void loadKeepsPositionInsideNewCount();
    void loadWithoutRecordsShowsNothingOfTheEarlierFile();
    void nothingToShowBeforeFirstLoad();
    void singleRecord();
    void arrowOrTrackClickStepsOneRecord_data();
    void arrowOrTrackClickStepsOneRecord();
    void thumbDragShowsNothingUntilReleased();
    void keyboard_data();
    void keyboard();
    void valueTexts_data();
    void valueTexts();
    void highFreqCountAbove32767();
};

void RecordNavigatorTest::firstLoadShowsRecordOne() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(200);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#1 / 200"));
    // The navigator's values are the record numbers themselves, counted from 1, so its maximum
    // equals the record count and setValue(50) means record 50.
    QCOMPARE(Navigator(viewer)->maximum(), 200);
    VerifyShowsRecord(viewer, 1);
}

// Three loads into one window: the position survives a load as long as the new file has that
// record, and otherwise falls back to the last one.
void RecordNavigatorTest::loadKeepsPositionInsideNewCount() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(200, QStringLiteral("first.sql"));
    Navigator(viewer)->setValue(50);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#50 / 200"));
    VerifyShowsRecord(viewer, 50);

    // Another file with the same count: record 50 still exists, so the load must not jump back to
    // record 1.
    viewer.LoadRecords(200, QStringLiteral("again.sql"));
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#50 / 200"));
    VerifyShowsRecord(viewer, 50);

    // Position 50 lies beyond the 30 records of this file, so it is cut to 30. The record box, the
    // navigator's value and the value panel must all agree on that.
    viewer.LoadRecords(30, QStringLiteral("short.sql"));
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#30 / 30"));
    QCOMPARE(Navigator(viewer)->value(), 30);
    VerifyShowsRecord(viewer, 30);
}

void RecordNavigatorTest::loadWithoutRecordsShowsNothingOfTheEarlierFile() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(200);
    Navigator(viewer)->setValue(5);
    // Makes sure there is a text to clear; without it the check for an empty box after the second
    // load would prove nothing.
    QVERIFY(!viewer.Find<QLineEdit>(QStringLiteral("Text1_12"))->text().isEmpty());

    // The builder is given no rows, so the file opens but yields no records.
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("empty.sql"), DumpBuilder(viewer.Profile()).Text()));
    QCOMPARE(viewer.Store().RecordCount(), 0);
    QCOMPARE(RecordBoxText(viewer), QString());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_12"))->text(), QString());

    // Moving the navigator now changes nothing that is shown.
    Navigator(viewer)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(RecordBoxText(viewer), QString());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_12"))->text(), QString());
    // With no records the exact position is left open; what must hold is that it doesn't drop
    // below 1, the lowest record number.
    QVERIFY(Navigator(viewer)->value() >= 1);
}

void RecordNavigatorTest::nothingToShowBeforeFirstLoad() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    Navigator(viewer)->setFocus();
    // Neither the keys nor an explicit refresh may move the navigator off 1 or put text into the
    // boxes while no file has been loaded.
    QTest::keyClick(Navigator(viewer), Qt::Key_End);
    QTest::keyClick(Navigator(viewer), Qt::Key_Right);
    viewer.Window().Navigator().RefreshNavigator();
    QCOMPARE(Navigator(viewer)->value(), 1);
    QCOMPARE(RecordBoxText(viewer), QString());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_12"))->text(), QString());
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(), QString());
}

// Smallest count that shows anything: minimum and maximum are both 1, so the navigator has nowhere
// to move.
void RecordNavigatorTest::singleRecord() {
    ViewerHarness viewer(kelvra::AdcsProfile());
    viewer.LoadRecords(1);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#1 / 1"));
    QCOMPARE(Navigator(viewer)->minimum(), 1);
    QCOMPARE(Navigator(viewer)->maximum(), 1);
    VerifyShowsRecord(viewer, 1);
}

void RecordNavigatorTest::arrowOrTrackClickStepsOneRecord_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("start");
    // The slider action travels as an int, and the test casts it back before triggering it.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected");
    // ADCS: every value box changes, the unseen ones of fields 0 to 2 included.
    QTest::newRow("right arrow") << "ADCS" << 10 << 1 << int(QAbstractSlider::SliderSingleStepAdd)
                                 << 2;
    QTest::newRow("left arrow") << "ADCS" << 10 << 5 << int(QAbstractSlider::SliderSingleStepSub)
                                << 4;
    // A click in the track triggers a page step, which must also be one record. Qt's default page
    // step of 10 would lead from 1 to 11 instead of 2.
    QTest::newRow("click in the track, right of the thumb")
        << "EPS" << 100 << 1 << int(QAbstractSlider::SliderPageStepAdd) << 2;
    QTest::newRow("click in the track, left of the thumb")
        << "EPS" << 100 << 2 << int(QAbstractSlider::SliderPageStepSub) << 1;
}

void RecordNavigatorTest::arrowOrTrackClickStepsOneRecord() {
    QFETCH(QString, table);
    QFETCH(int, records);
    QFETCH(int, start);
    QFETCH(int, action);
    QFETCH(int, expected);
    // Any table name other than "ADCS" selects the EPS profile.
    ViewerHarness viewer(table == "ADCS" ? kelvra::AdcsProfile() : kelvra::EpsProfile());
    viewer.LoadRecords(records);
    Navigator(viewer)->setValue(start);
    Navigator(viewer)->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#%1 / %2").arg(expected).arg(records));
    VerifyShowsRecord(viewer, expected);
}

// Keeps the shown record apart from the thumb's position: the position may change many times in a
// drag, the record once, at the end.
void RecordNavigatorTest::thumbDragShowsNothingUntilReleased() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(100);
    QScrollBar* navigator = Navigator(viewer);
    // What the scroll bar does while its thumb is dragged, and when it is let go.
    navigator->setSliderDown(true);
    // Two positions, so that the one passed on the way, 40, is seen to leave no trace.
    navigator->setSliderPosition(40);
    navigator->setSliderPosition(60);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#1 / 100"));
    VerifyShowsRecord(viewer, 1);
    // Letting go makes the last position, 60, the navigator's value, and with that record 60 is
    // shown.
    navigator->setSliderDown(false);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#60 / 100"));
    VerifyShowsRecord(viewer, 60);
}

// PageUp and PageDown move ten records, while a page step of the scroll bar moves one (see the
// track clicks above). The keys therefore can't simply trigger the bar's page step.
void RecordNavigatorTest::keyboard_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Left") << 20 << int(Qt::Key_Left) << 19;
    QTest::newRow("Right") << 20 << int(Qt::Key_Right) << 21;
    QTest::newRow("PageUp") << 20 << int(Qt::Key_PageUp) << 10;
    QTest::newRow("PageDown") << 20 << int(Qt::Key_PageDown) << 30;
    QTest::newRow("Home") << 20 << int(Qt::Key_Home) << 1;
    QTest::newRow("End") << 20 << int(Qt::Key_End) << 200;
    // 5 - 10 would be -5, so the move stops at record 1.
    QTest::newRow("PageUp near the start") << 5 << int(Qt::Key_PageUp) << 1;
    // 195 + 10 would be 205, so the move stops at the last record, 200.
    QTest::newRow("PageDown near the end") << 195 << int(Qt::Key_PageDown) << 200;
    QTest::newRow("Left at the start") << 1 << int(Qt::Key_Left) << 1;
}

void RecordNavigatorTest::keyboard() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // The count must stay 200, as the rows for End and for PageDown near the end expect it, and so
    // does the text of the record box below.
    viewer.LoadRecords(200);
    QScrollBar* navigator = Navigator(viewer);
    navigator->setValue(start);
    navigator->setFocus();
    QTest::keyClick(navigator, static_cast<Qt::Key>(key));
    QCOMPARE(navigator->value(), expected);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#%1 / 200").arg(expected));
    VerifyShowsRecord(viewer, expected);
}

void RecordNavigatorTest::valueTexts_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // EPS: field 21 is a whole-number field, 12 is not.
    QTest::newRow("whole number") << "." << 3 << 21 << "3021";
    // The fixture's value is record * 1000 + field, with .25 added for a field that isn't whole:
    // record 3, field 12 gives 3012.25, while whole-number field 21 gives 3021.
    QTest::newRow("two decimals") << "." << 3 << 12 << "3012.25";
    QTest::newRow("unseen field 0, two decimals") << "." << 3 << 0 << "3000.25";
    // Field 2 doesn't follow that pattern: it reads 0.00 and not 3002.25.
    QTest::newRow("the date column") << "." << 3 << 2 << "0.00";
    // The separator replaces the decimal point alone; a whole number such as 1021 has none and
    // reads the same under either.
    QTest::newRow("user's separator, two decimals") << "," << 1 << 12 << "1012,25";
    QTest::newRow("user's separator, whole number") << "," << 1 << 21 << "1021";
}

void RecordNavigatorTest::valueTexts() {
    QFETCH(QString, separator);
    QFETCH(int, record);
    QFETCH(int, field);
    QFETCH(QString, text);
    ViewerHarness viewer(kelvra::EpsProfile(), separator);
    // Three records are enough, because the rows ask for records 1 and 3; a row with a higher
    // record would need a larger load.
    viewer.LoadRecords(3);
    Navigator(viewer)->setValue(record);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_%1").arg(field))->text(), text);
}

// 32767 is the largest signed 16-bit number. Count, scroll range, record box and chart must all
// work beyond it.
void RecordNavigatorTest::highFreqCountAbove32767() {
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    constexpr int kRecords = 40000;
    // Short rows keep the fixture small; the values they don't reach are 0.
    constexpr int kValuesPerRow = 4;
    viewer.LoadRecords(kRecords, QStringLiteral("highfreq.sql"), kValuesPerRow);
    QCOMPARE(viewer.Store().RecordCount(), kRecords);
    QCOMPARE(Navigator(viewer)->maximum(), kRecords);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#1 / 40000"));

    QScrollBar* navigator = Navigator(viewer);
    navigator->setFocus();
    QTest::keyClick(navigator, Qt::Key_End);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#40000 / 40000"));
    // Single boxes are compared here instead of calling VerifyShowsRecord, which would also check
    // the fields that the short rows leave at 0.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_3"))->text(),
             viewer.ExpectedValueText(kRecords, 3));
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             DumpBuilder::FixtureTimestamp(kRecords));
    // The first record number past the 16-bit limit, where a signed 16-bit position would wrap to
    // -32768. Going there from 40000 also checks a move backwards.
    navigator->setValue(32768);
    QCOMPARE(RecordBoxText(viewer), QStringLiteral("#32768 / 40000"));
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text1_0"))->text(),
             viewer.ExpectedValueText(32768, 0));
    // The chart keeps one point per record, whichever record the navigator is on.
    QCOMPARE(viewer.Window().Chart().PointCount(), kRecords);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(RecordNavigatorTest)
#include "test_record_navigator.moc"
