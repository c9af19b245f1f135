// Where a double click on a Dump line leads: the record stored from its row, or why there is
// none. The lines and their rows' fates are fed as the window's load listener feeds them.
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dump_list/dump_list_model.h"
#include "dump_list/dump_row_locator.h"
#include "kelvra/dump_text.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

using kelvra::DumpListModel;
using kelvra::DumpRowLocator;
using kelvra::DumpRowTarget;
using kelvra::DumpText;
using kelvra::RowFate;

namespace {

// One line to feed to the model. Number is the row's 1-based number in its file, and Slot is the
// 1-based record it was stored as. The tables below pass 0 as Slot for a row that was not stored.
struct Row {
    std::int64_t Number;
    RowFate Fate;
    int Slot;  // for Stored
};

// One load as the loader reports it: every row read, each followed by its fate.
void Load(DumpListModel& model, const std::vector<Row>& rows, bool reportFates = true) {
    std::string text = "INSERT INTO `EPS` VALUES ";
    // Offsets are kept instead of views because text still grows in the loop, and a reallocation
    // would leave earlier views dangling. They are turned into views once the dump owns the
    // finished text.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const Row& row : rows) {
        const std::string rowText = std::to_string(row.Number) + ",'2017-08-30 10:00:00'),";
        text += "(";
        // The span starts behind the opening parenthesis. The INSERT prefix is 25 characters, so
        // row 1 gets (26, 25) and a one-digit row 2 gets (52, 25).
        spans.emplace_back(text.size(), rowText.size());
        text += rowText;
    }
    const std::shared_ptr<const DumpText> dump = DumpText::FromString(text + "\n");
    model.BeginFile();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        model.AppendRow(rows[i].Number, dump->View().substr(spans[i].first, spans[i].second));
        // The fate has to follow its own AppendRow before the next row is appended. With
        // reportFates false the lines are added but stay without a fate.
        if (reportFates) model.SetRowFate(rows[i].Number, rows[i].Fate, rows[i].Slot);
    }
    model.EndFile(dump);
}

}  // namespace

class DumpRowLocatorTest : public QObject {
    Q_OBJECT

  private slots:
    // The line column is 0-based over the whole list, while the row number in the status is
    // 1-based. Slot 0 means that there is no record to go to.
    void eachFateOfTheLastLoad_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("status");
        QTest::newRow("stored") << 0 << 1 << "row 1 is record 1 of 3";
        QTest::newRow("left out by the OBC filter")
            << 1 << 0 << "row 2 was left out: its OBC value is above 2";
        QTest::newRow("stored after a gap") << 2 << 2 << "row 3 is record 2 of 3";
        QTest::newRow("another day") << 3 << 0 << "row 4 belongs to another day than 2017-08-30";
        QTest::newRow("malformed") << 4 << 0 << "row 5 is malformed or cut off and was not loaded";
        QTest::newRow("stored last") << 5 << 3 << "row 6 is record 3 of 3";
        QTest::newRow("past capacity")
            << 6 << 0 << "row 7 was not stored: the store holds 1000 records";
    }
    void eachFateOfTheLastLoad() {
        QFETCH(int, line);
        QFETCH(int, slot);
        QFETCH(QString, status);
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        DumpListModel model;
        Load(model, {{1, RowFate::Stored, 1},
                     {2, RowFate::LeftOutByRowFilter, 0},
                     {3, RowFate::Stored, 2},
                     {4, RowFate::OtherDay, 0},
                     {5, RowFate::Malformed, 0},
                     {6, RowFate::Stored, 3},
                     {7, RowFate::PastCapacity, 0}});
        // The count is set by hand because no record values are needed here. The "of 3" in the
        // status comes from it.
        store.SetRecordCount(3);
        const DumpRowTarget target =
            DumpRowLocator(profile, store, model).Locate(line, "2017-08-30");
        QCOMPARE(target.Slot, slot);
        QCOMPARE(target.Status, status);
    }

    void linesOfEarlierLoadsLeadNowhere() {
        // Two loads of files whose rows were all stored: the first file's row 2 is not the
        // store's record 2 any more.
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        DumpListModel model;
        Load(model, {{1, RowFate::Stored, 1}, {2, RowFate::Stored, 2}});
        Load(model, {{1, RowFate::Stored, 1}, {2, RowFate::Stored, 2}, {3, RowFate::Stored, 3}});
        store.SetRecordCount(3);
        // One locator is asked before and after the third load, so it must consult the model and
        // the store at each call. A copy taken at construction would still answer 2 at the end.
        const DumpRowLocator locator(profile, store, model);
        const DumpRowTarget earlier = locator.Locate(1, "all days");
        QCOMPARE(earlier.Slot, 0);
        QCOMPARE(earlier.Status,
                 QString("row 2 belongs to an earlier load; the records shown come from the "
                         "last load"));
        QCOMPARE(locator.Locate(3, "all days").Slot, 2);

        // A last load that read no row (an unreadable file) leaves every line an earlier one.
        Load(model, {});
        store.SetRecordCount(0);
        // Two lines and three lines from the loads before; the empty load adds none and removes
        // none.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(locator.Locate(3, "all days").Slot, 0);
        QVERIFY(locator.Locate(3, "all days").Status.contains("earlier load"));
    }

    void storedRowWithoutARecordToShow_data() {
        QTest::addColumn<bool>("reportFates");
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<QString>("status");
        // The open command empties the store before its dialog; a choice too long loads nothing.
        QTest::newRow("record no longer loaded")
            << true << 0 << "row 2 was record 2, which is no longer loaded";
        QTest::newRow("fate not reported")
            << false << 2 << "row 2: the loader did not say whether it was stored";
    }
    void storedRowWithoutARecordToShow() {
        QFETCH(bool, reportFates);
        QFETCH(int, recordCount);
        QFETCH(QString, status);
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        DumpListModel model;
        Load(model, {{1, RowFate::Stored, 1}, {2, RowFate::Stored, 2}}, reportFates);
        store.SetRecordCount(recordCount);
        const DumpRowTarget target = DumpRowLocator(profile, store, model).Locate(1, "all days");
        QCOMPARE(target.Slot, 0);
        QCOMPARE(target.Status, status);
    }

    void fateOfAnotherRowIsNotTaken() {
        // A fate reaches only the row read last, and only when its number matches.
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        DumpListModel model;
        // The parenthesis of row 1 is at offset 0, so substr(1, 2) is "1)"; that of row 2 is at
        // offset 4, so substr(5, 2) is "2)".
        const std::shared_ptr<const DumpText> dump = DumpText::FromString("(1),(2),\n");
        model.BeginFile();
        model.SetRowFate(1, RowFate::Stored, 1);  // before its row: nowhere to go
        model.AppendRow(1, dump->View().substr(1, 2));
        model.SetRowFate(9, RowFate::Stored, 1);
        model.AppendRow(2, dump->View().substr(5, 2));
        model.SetRowFate(2, RowFate::Stored, 1);
        model.EndFile(dump);
        store.SetRecordCount(1);
        const DumpRowLocator locator(profile, store, model);
        QCOMPARE(locator.Locate(0, "all days").Slot, 0);
        QCOMPARE(locator.Locate(1, "all days").Slot, 1);
    }

    void linesOutsideTheListLeadNowhere() {
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        DumpListModel model;
        Load(model, {{1, RowFate::Stored, 1}});
        store.SetRecordCount(1);
        const DumpRowLocator locator(profile, store, model);
        for (int line : {-1, 1, 1000}) {
            const DumpRowTarget target = locator.Locate(line, "all days");
            QCOMPARE(target.Slot, 0);
            QVERIFY(target.Status.isEmpty());
        }
    }
};

QTEST_MAIN(DumpRowLocatorTest)
#include "test_dump_row_locator.moc"
