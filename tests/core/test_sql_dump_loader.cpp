/*
 * Feeds SQL dump text to the loader and compares three accounts of each load: the records in the
 * store, the returned summary and the events a listener recorded. Small builders write rows whose
 * values reveal their row and position, and join them into statements in a one-line or a
 * row-per-line layout. The fixture gives each load a fresh recorder but keeps the store, so a
 * second load in one test shows whether anything of the first survives. Later tests spoil single
 * rows, cut statements off, exhaust memory and read real files.
 */
#include "kelvra/sql_dump_loader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "load_recorder.h"

namespace kelvra {
namespace {

using testing::LoadRecorder;

// Ends without a blank or line break because each layout adds its own. On its own it also serves
// as a statement cut off right after VALUES.
constexpr std::string_view kEpsPrefix = "INSERT INTO `EPS` VALUES";

// An EPS row of 36 values: id, packet id, the quoted date, user, OBC, then 5 + id, 6 + id, ...
std::string EpsRow(int id, const std::string& date, int obc = 1, int valueCount = 36) {
    // The row carries no separator behind its parenthesis; the statement builders add the comma or
    // semicolon.
    std::string row = "(";
    row.append(std::to_string(id)).append(",7,'").append(date).append("',0,");
    row.append(std::to_string(obc));
    // Value i is i + id and a half, so a number names its row: at index 35, 38.5 belongs to row 3.
    // The five values before the loop count towards valueCount, so 10 gives indexes 0 to 9.
    for (int i = 5; i < valueCount; ++i)
        row.append(",").append(std::to_string(i + id)).append(".5");
    return row.append(")");
}

// The classic layout: every row of a statement on the statement's own line.
std::string OneLineStatement(const std::vector<std::string>& rows) {
    std::string statement = std::string(kEpsPrefix) + " ";
    for (std::size_t i = 0; i < rows.size(); ++i) statement += (i ? "," : "") + rows[i];
    return statement + ";\n";
}

// The layout of current dump tools: the prefix alone, then a row per line.
std::string RowPerLineStatement(const std::vector<std::string>& rows, const char* lineEnd) {
    std::string statement = std::string(kEpsPrefix) + lineEnd;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The separator belongs to the row's own line, before the line end. Tests that compare row
        // texts rely on this, as a text includes its separator but no line break.
        statement += rows[i] + (i + 1 < rows.size() ? "," : ";") + lineEnd;
    }
    return statement;
}

// These statements name the EPS table without carrying rows. The loader must pass over them, and
// they do not add to the statement count.
const std::string kDumpHead =
    "-- dump of the ground station database\n"
    "DROP TABLE IF EXISTS `EPS`;\n"
    "LOCK TABLES `EPS` WRITE;\n";
const std::string kDumpTail = "UNLOCK TABLES;\n";

class LoaderTest : public ::testing::Test {
  protected:
    // The recorder is replaced on each load, so its rows and events are those of the latest load.
    // The store is left as it was, which the tests on leftovers depend on.
    LoadSummary Load(const std::string& text, std::string_view day = kAllDays) {
        recorder = LoadRecorder(&store);
        return LoadSqlDumpText(profile, store, DumpText::FromString(text), day, recorder);
    }

    const TelemetryProfile& profile = EpsProfile();
    RecordStore store{EpsProfile()};
    LoadRecorder recorder;
};

TEST_F(LoaderTest, LoadsEveryRowOfAStatementTheLastOneIncluded) {
    const auto summary =
        Load(kDumpHead +
             OneLineStatement({EpsRow(1, "2017-08-30 12:34:56"), EpsRow(2, "2017-08-30 12:35:56"),
                               EpsRow(3, "2017-08-31 01:02:03")}) +
             kDumpTail);
    EXPECT_EQ(store.RecordCount(), 3);
    EXPECT_EQ(summary.RowsRead, 3);
    EXPECT_EQ(summary.RowsStored, 3);
    EXPECT_EQ(summary.Statements, 1);
    EXPECT_TRUE(summary.FileRead);
    EXPECT_EQ(store.Value(3, 0), 3);
    // Index 35 plus id 3 gives 38.5, so the last value of the last row arrived, not just its
    // start.
    EXPECT_EQ(store.Value(3, 35), 38.5);
    EXPECT_EQ(store.Timestamp(3), "2017-08-31 01:02:03 UTC");
    EXPECT_EQ(store.Value(1, 2), 0) << "the quoted date reads as 0";
    EXPECT_EQ(store.Value(1, 5), 6.5);

    ASSERT_EQ(recorder.rows.size(), 3u);
    EXPECT_EQ(recorder.rows[0].Number, 1);
    EXPECT_EQ(recorder.rows[0].Day, "2017-08-30");
    EXPECT_EQ(recorder.rows[2].Day, "2017-08-31");
    // A row's text starts after its opening parenthesis and runs through the separator behind the
    // closing one, hence substr(1) and the added comma or semicolon.
    EXPECT_EQ(recorder.rows[0].Text, EpsRow(1, "2017-08-30 12:34:56").substr(1) + ",");
    EXPECT_EQ(recorder.rows[2].Text, EpsRow(3, "2017-08-31 01:02:03").substr(1) + ";");
}

TEST_F(LoaderTest, ReportsStartRowsAndFinishInOrderWithTheFinalCount) {
    Load(OneLineStatement({EpsRow(1, "2017-08-30 00:00:01"), EpsRow(2, "2017-08-30 00:00:02")}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "row", "row", "finished"}));
    // The count must already be final when the finish is reported, since a listener may read the
    // store at that point.
    EXPECT_EQ(recorder.countAtFinish, 2);
    EXPECT_EQ(recorder.rowsStoredAtFinish, 2);
}

// Dump tools write a row per line and split big tables over several statements.
TEST_F(LoaderTest, LoadsRowPerLineDumpsSplitOverSeveralStatements) {
    const std::vector<std::string> first = {EpsRow(1, "2017-08-30 10:00:00"),
                                            EpsRow(2, "2017-08-30 10:00:01")};
    const std::vector<std::string> second = {EpsRow(3, "2017-08-30 10:00:02"),
                                             EpsRow(4, "2017-08-30 10:00:03"),
                                             EpsRow(5, "2017-08-30 10:00:04")};
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        // The comment between the statements must not end the load, and row numbers and slots run
        // on across it: the second statement starts with row 3 in slot 3.
        std::string text = kDumpHead + RowPerLineStatement(first, lineEnd) + "/* between */" +
                           lineEnd + RowPerLineStatement(second, lineEnd) + kDumpTail;
        const auto summary = Load(text);
        EXPECT_EQ(summary.Statements, 2);
        ASSERT_EQ(store.RecordCount(), 5);
        for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(store.Value(slot, 0), slot);
        ASSERT_EQ(recorder.rows.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(recorder.rows[i].Number, i + 1);
        EXPECT_EQ(recorder.rows[1].Text, first[1].substr(1) + ";")
            << "no line break is part of a row";
        EXPECT_EQ(recorder.rows[2].Text, second[0].substr(1) + ",");
    }
}

TEST_F(LoaderTest, RowPerLineAndOneLineLayoutsLoadTheSame) {
    const std::vector<std::string> rows = {EpsRow(1, "2017-08-30 10:00:00"),
                                           EpsRow(2, "2017-08-31 10:00:01")};
    Load(OneLineStatement(rows));
    // Both the rows and the values are copied, because the second load replaces the recorder and
    // overwrites the store.
    const auto oneLineRows = recorder.rows;
    // Begin and end come from two separate calls of Record, which fits together only while Values
    // refers to the store's own memory and not to a copy per call.
    const std::vector<double> oneLineValues(store.Record(2).Values.begin(),
                                            store.Record(2).Values.end());
    Load(RowPerLineStatement(rows, "\n"));
    ASSERT_EQ(recorder.rows.size(), oneLineRows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(recorder.rows[i].Text, oneLineRows[i].Text);
        EXPECT_EQ(recorder.rows[i].Day, oneLineRows[i].Day);
    }
    EXPECT_EQ(std::vector<double>(store.Record(2).Values.begin(), store.Record(2).Values.end()),
              oneLineValues);
}

TEST_F(LoaderTest, QuotedTextIsDataAndCutsNothing) {
    // The row holds both ways to write a quote inside quoted text, a backslash before it and a
    // doubled quote. In the text that ends in two backslashes the second one is data, so the quote
    // after it closes. Misreading one of them would move the 9 away from index 10 or split the
    // row.
    const std::string row =
        "(1,7,'2017-08-30 12:00:00',0,1,'a(b),c',6,'it\\'s','say ''hi'', (ok)','back\\\\',9)";
    Load(std::string(kEpsPrefix) + " " + row + "," + EpsRow(2, "2017-08-30 12:00:01") + ";\n");
    ASSERT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(store.Value(1, 5), 0) << "a quoted value reads as 0";
    EXPECT_EQ(store.Value(1, 6), 6);
    EXPECT_EQ(store.Value(1, 7), 0);
    EXPECT_EQ(store.Value(1, 8), 0);
    EXPECT_EQ(store.Value(1, 9), 0);
    EXPECT_EQ(store.Value(1, 10), 9);
    EXPECT_EQ(store.Value(1, 11), 0) << "values the row does not reach are 0";
    ASSERT_EQ(recorder.rows.size(), 2u);
    EXPECT_EQ(recorder.rows[0].Text, row.substr(1) + ",");
    EXPECT_EQ(store.Value(2, 0), 2);
}

TEST_F(LoaderTest, RowCutOffByLineBreakOrEndIsReportedButNotStored) {
    const std::string good = EpsRow(1, "2017-08-30 12:00:00");
    // A cut row's text stops where the line or the file does, without a separator. In the line
    // break case the (3,7) on the next line has no comma before it and is not reported as a row,
    // so two rows are expected there too.
    const struct {
        const char* name;
        std::string text;
        std::string cutRowText;
    } cases[] = {
        {"end of file in a value", std::string(kEpsPrefix) + " " + good + ",(2,7,'2017-08-30 1",
         "2,7,'2017-08-30 1"},
        {"line break in a row", std::string(kEpsPrefix) + " " + good + ",(2,7,3\r\n(3,7);\n",
         "2,7,3"},
        {"end of file in quoted text", std::string(kEpsPrefix) + " " + good + ",(2,7,'it\\'s",
         "2,7,'it\\'s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        EXPECT_EQ(store.RecordCount(), 1);
        ASSERT_EQ(recorder.rows.size(), 2u);
        EXPECT_EQ(recorder.rows[1].Text, c.cutRowText);
        EXPECT_EQ(recorder.rows[1].Number, 2);
    }
}

TEST_F(LoaderTest, ASlotIsWrittenWholeWithNothingLeftFromAnEarlierLoad) {
    Load(OneLineStatement({EpsRow(1, "2017-08-30 12:00:00"), EpsRow(2, "2017-08-30 12:00:01")}));
    ASSERT_EQ(store.Value(1, 35), 36.5);
    Load(OneLineStatement({EpsRow(5, "2017-08-30 13:00:00", 1, 10)}));
    ASSERT_EQ(store.RecordCount(), 1);
    // Index 9 plus id 5 gives 14.5, the last value the row of ten has.
    EXPECT_EQ(store.Value(1, 9), 14.5);
    // Index 10 held 11.5 after the first load. The loader has to zero what a shorter row does not
    // reach, or old values would appear under the new timestamp.
    for (int i = 10; i < 36; ++i) EXPECT_EQ(store.Value(1, i), 0) << "value " << i;
    EXPECT_EQ(store.Timestamp(1), "2017-08-30 13:00:00 UTC");
}

TEST(LoaderHighFreqTest, StoresTheFirst117ValuesAndClearsTheUnnamedLastOne) {
    const TelemetryProfile& profile = HighFreqProfile();
    RecordStore store(profile);
    LoadRecorder recorder;
    // In this profile the date stands at index 1, not 2 as in EPS. The other values from index 2
    // on equal their index.
    auto row = [](int count) {
        std::string text = "(1,'2017-08-30 12:00:00'";
        for (int i = 2; i < count; ++i) text.append(",").append(std::to_string(i));
        return text.append(")");
    };
    // A row of 130 values is longer than the 117 taken from it. The surplus is ignored and the row
    // still counts as stored.
    LoadSqlDumpText(
        profile, store,
        DumpText::FromString(
            std::string("INSERT INTO `HighFreq` VALUES ").append(row(130)).append(";\n")),
        kAllDays, recorder);
    ASSERT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(store.Value(1, 116), 116);
    EXPECT_EQ(store.Timestamp(1), "2017-08-30 12:00:00 UTC");

    // This row ends at index 115. Index 116 still holds 116 from the load before and must go back
    // to 0.
    LoadSqlDumpText(
        profile, store,
        DumpText::FromString(
            std::string("INSERT INTO `HighFreq` VALUES ").append(row(116)).append(";\n")),
        kAllDays, recorder);
    EXPECT_EQ(store.Value(1, 115), 115);
    EXPECT_EQ(store.Value(1, 116), 0);
}

// An OBC above 2 marks a row the on-board computer held back: such a row must not show
// another row's values under its own timestamp.
TEST_F(LoaderTest, RowsTheRowFilterRejectsAreNotStoredAndLeaveNoGap) {
    const std::string text = OneLineStatement(
        {EpsRow(1, "2017-08-30 12:00:00", 1), EpsRow(2, "2017-08-30 12:00:01", 3),
         EpsRow(3, "2017-08-30 12:00:02", 2), EpsRow(4, "2017-08-31 12:00:03", 4)});
    const auto summary = Load(text);
    EXPECT_EQ(recorder.rows.size(), 4u) << "every row is still reported";
    ASSERT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(summary.RowsDropped, 0) << "filtered rows are not dropped rows";
    EXPECT_EQ(store.Value(1, 0), 1);
    // Row 3 takes slot 2 because a row that is left out uses up no slot.
    EXPECT_EQ(store.Value(2, 0), 3);
    EXPECT_EQ(store.Timestamp(2), "2017-08-30 12:00:02 UTC");

    Load(text, "2017-08-30");  // a one-day load keeps every row of the day
    ASSERT_EQ(store.RecordCount(), 3);
    EXPECT_EQ(store.Value(2, 0), 2);
    // Index 4 is the OBC value. The 3 shows that this is the very row the load of all days left
    // out; row 4 is missing here because of its date, not its OBC.
    EXPECT_EQ(store.Value(2, 4), 3);
}

TEST(LoaderHighFreqTest, HasNoRowFilter) {
    RecordStore store(HighFreqProfile());
    LoadRecorder recorder;
    // The first row has 9 at index 4, where an EPS row has its OBC. It would be left out if the
    // EPS filter were applied to this profile.
    LoadSqlDumpText(HighFreqProfile(), store,
                    DumpText::FromString("INSERT INTO `HighFreq` VALUES (1,'2017-08-30 12:00:00',"
                                         "0,0,9),(2,'2017-08-30 12:00:01',0,0,1);"),
                    kAllDays, recorder);
    EXPECT_EQ(store.RecordCount(), 2);
}

TEST_F(LoaderTest, OneDayLoadKeepsThatDayOnlyAndReportsEveryRow) {
    const std::string text =
        OneLineStatement({EpsRow(1, "2017-08-29 23:59:59"), EpsRow(2, "2017-08-30 00:00:00"),
                          EpsRow(3, "2017-08-31 00:00:00"), EpsRow(4, "2017-08-30 23:59:59")});
    // The filter is compared exactly. Another spelling of "all days", one with a trailing blank or
    // an empty text does not select everything but matches no row, and a month does not match the
    // days in it.
    const struct {
        std::string filter;
        std::vector<int> ids;
    } cases[] = {
        {"2017-08-30", {2, 4}}, {"2017-08-29", {1}}, {"All days", {}}, {"all days ", {}}, {"", {}},
        {"2017-08", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("day filter \"" + c.filter + "\"");
        Load(text, c.filter);
        // Rows of other days are still handed to the listener; the filter decides only what is
        // stored.
        EXPECT_EQ(recorder.rows.size(), 4u);
        ASSERT_EQ(store.RecordCount(), static_cast<int>(c.ids.size()));
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(store.Value(static_cast<int>(i) + 1, 0), c.ids[i]);
        }
    }
}

TEST_F(LoaderTest, RowsBeyondTheCapacityAreReportedAndCountedAsDropped) {
    std::vector<std::string> rows;
    for (int id = 1; id <= 1005; ++id) rows.push_back(EpsRow(id, "2017-08-30 12:00:00", 1));
    rows.push_back(EpsRow(2000, "2017-08-30 12:00:00", 3));  // filtered, not dropped
    // Of 1006 rows read, 1000 are stored, 5 find no room and the last is left out by its OBC of 3.
    // That one comes when the store is already full, so the row filter must decide before the
    // capacity does.
    const auto summary = Load(OneLineStatement(rows));
    EXPECT_EQ(store.RecordCount(), 1000);
    EXPECT_EQ(summary.RowsStored, 1000);
    EXPECT_EQ(summary.RowsDropped, 5);
    EXPECT_EQ(summary.RowsRead, 1006);
    EXPECT_EQ(store.Value(1000, 0), 1000);
}

// A file without a statement must not leave the previous file's records on show.
TEST_F(LoaderTest, EveryLoadSetsTheCountToWhatItStored) {
    const std::string loaded =
        OneLineStatement({EpsRow(1, "2017-08-30 12:00:00"), EpsRow(2, "2017-08-30 12:00:01")});
    const std::string withoutStatement = kDumpHead + "INSERT INTO `ADCS` VALUES (1,2,3);\n";
    // Besides a dump for another table and an empty text, these are statements that never reach a
    // row. In the last one, text other than a row follows the prefix, and the (1,2) behind it must
    // not be picked up.
    for (const std::string& text :
         {withoutStatement, std::string(), std::string(kEpsPrefix), std::string(kEpsPrefix) + " ;",
          std::string(kEpsPrefix) + " garbage (1,2);"}) {
        Load(loaded);
        ASSERT_EQ(store.RecordCount(), 2);
        const auto summary = Load(text);
        EXPECT_EQ(store.RecordCount(), 0) << text;
        EXPECT_EQ(summary.RowsRead, 0) << text;
        // A listener can rely on both events even if there is nothing to load.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "finished"}));
    }
}

TEST_F(LoaderTest, SurvivesBinaryAndNonAsciiInput) {
    std::string binary;
    // As 131 is odd, each run of 256 bytes holds every byte value once, so quotes, parentheses,
    // backslashes, line breaks and NUL all occur before and after the statement.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
    const std::string text = binary + std::string(kEpsPrefix) +
                             " (1,7,'2017-08-30 12:00:00',0,1,'"
                             "\xc3\xa9t\xe9\xff',6)," +
                             binary;
    Load(text);
    EXPECT_EQ(store.RecordCount(), 1);
    // A lower bound, because the bytes after the row's comma may be reported as further rows. The
    // record count of 1 shows that none of them is stored.
    ASSERT_GE(recorder.rows.size(), 1u);
    EXPECT_NE(recorder.rows[0].Text.find("\xc3\xa9t\xe9\xff"), std::string::npos)
        << "bytes outside ASCII are kept as they are";
    EXPECT_EQ(store.Value(1, 6), 6);
}

TEST_F(LoaderTest, ShortRowsGiveWhatTheirDateHas) {
    // The first row has no third value, the second has a short date and the third has fractions of
    // a second. None is malformed; all three are stored.
    Load(std::string(kEpsPrefix) + " (1,2),(1,2,'2017-08'),(1,2,'2017-08-30 12:00:00.123456',4);");
    ASSERT_EQ(store.RecordCount(), 3);
    ASSERT_EQ(recorder.rows.size(), 3u);
    EXPECT_EQ(recorder.rows[0].Day, "");
    EXPECT_EQ(store.Timestamp(1), "");
    // The day is the text after the opening quote cut to length, not a parsed date. A full date
    // fills the ten characters, while a shorter one lets its closing quote in.
    EXPECT_EQ(recorder.rows[1].Day, "2017-08'");
    EXPECT_EQ(store.Timestamp(2), "2017-08' UTC");
    // The time is cut after 19 characters, which drops the fraction before " UTC" is added.
    EXPECT_EQ(store.Timestamp(3), "2017-08-30 12:00:00 UTC");
}

// Found by fuzzing: an empty date value copied its text from a null pointer.
TEST_F(LoaderTest, EmptyDateValueGivesAnEmptyDayAndABareSuffix) {
    Load(std::string(kEpsPrefix) + " (1,2,,4),(1,2,'',4);");
    ASSERT_EQ(store.RecordCount(), 2);
    // A date value that is present but empty differs from a missing one: it still gets the suffix,
    // whereas the row (1,2) in the test above has an empty timestamp.
    EXPECT_EQ(recorder.rows[0].Day, "");
    EXPECT_EQ(store.Timestamp(1), " UTC");
    EXPECT_EQ(store.Value(1, 3), 4);
    // With '' as the value, what follows the opening quote is the closing one.
    EXPECT_EQ(recorder.rows[1].Day, "'");
}

TEST_F(LoaderTest, RowTextsStayValidWhileTheSummaryTextIsKept) {
    // Keeps the views themselves, not copies of the text, so the checks below read the memory the
    // loader handed out.
    class ViewKeeper : public LoadListener {
      public:
        void OnRowRead(std::int64_t, std::string_view text, std::string_view) override {
            views.push_back(text);
        }
        std::vector<std::string_view> views;
    } keeper;
    // The summary ends with the inner block. From then on this pointer is what keeps the text, and
    // with it the views, alive.
    std::shared_ptr<const DumpText> kept;
    {
        const auto summary = LoadSqlDumpText(
            profile, store,
            DumpText::FromString(OneLineStatement({EpsRow(1, "2017-08-30 12:00:00")})), kAllDays,
            keeper);
        kept = summary.Text;
    }
    ASSERT_EQ(keeper.views.size(), 1u);
    const std::string_view whole = kept->View();
    // Comparing addresses shows that the view lies inside the kept text. Equal content alone would
    // not tell it from a copy.
    EXPECT_GE(keeper.views[0].data(), whole.data());
    EXPECT_LE(keeper.views[0].data() + keeper.views[0].size(), whole.data() + whole.size());
    EXPECT_EQ(keeper.views[0].substr(0, 4), "1,7,");
}

TEST_F(LoaderTest, AVeryLongLineLoadsWithoutTrouble) {
    // A single line of some 300 MB: one row whose quoted value holds nearly all of it.
    std::string text = std::string(kEpsPrefix) + " (1,7,'2017-08-30 12:00:00',0,1,'";
    text.append(300u << 20, 'x');
    // The 6 after the long value and the second row show that the scan goes on properly behind it.
    text += "',6),(2,7,'2017-08-30 12:00:01',0,1,5);";
    Load(text);
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(store.Value(1, 6), 6);
    EXPECT_EQ(store.Value(2, 5), 5);
}

// ---- Malformed rows: each costs that row only.

// Replaces the first `from` in `text` with `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    // If `from` does not occur, the text comes back unchanged. A case built on it then has no
    // fault in it and fails its expected count of malformed rows.
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

enum class Layout { OneLine, RowPerLineLf, RowPerLineCrLf };

std::string LayoutName(Layout layout) {
    switch (layout) {
        case Layout::OneLine:
            return "one-line";
        case Layout::RowPerLineLf:
            return "row per line, LF";
        case Layout::RowPerLineCrLf:
            return "row per line, CR LF";
    }
    return {};
}

std::string Statement(Layout layout, const std::vector<std::string>& rows) {
    if (layout == Layout::OneLine) return OneLineStatement(rows);
    return RowPerLineStatement(rows, layout == Layout::RowPerLineLf ? "\n" : "\r\n");
}

// Rows 1 to 5 of one day; the rows of a malformation case spoil row 3.
std::vector<std::string> FiveRows() {
    std::vector<std::string> rows;
    for (int id = 1; id <= 5; ++id) {
        // The id becomes the last digit of the seconds, so this works for one-digit ids. Row 3
        // ends its date in :03, which the malformation cases search for.
        rows.push_back(EpsRow(id, "2017-08-30 12:00:0" + std::to_string(id)));
    }
    return rows;
}

TEST_F(LoaderTest, AMalformedRowCostsThatRowOnlyInEitherLayout) {
    const std::string row3 = FiveRows()[2];  // (3,7,'2017-08-30 12:00:03',0,1,8.5,9.5,...,38.5)
    // Each replacement hits one known place in row 3: ",9.5," is value 6, ":03'" is the end of the
    // date and "0,1," are values 3 and 4.
    const struct {
        const char* name;
        std::string badRow;
        std::vector<std::int64_t> malformed;  // row numbers reported as malformed
        int rowsRead;
    } cases[] = {
        {"stray quote in a number", Replaced(row3, ",9.5,", ",9'5,"), {3}, 5},
        {"quoted text followed by digits", Replaced(row3, ":03'", ":03'5"), {3}, 5},
        {"date without its closing quote", Replaced(row3, ":03'", ":03"), {3}, 5},
        {"date without its opening quote", Replaced(row3, "'2017", "2017"), {3}, 5},
        {"two values without a comma", Replaced(row3, ",9.5,", ",9.5 1,"), {3}, 5},
        {"missing closing parenthesis", row3.substr(0, row3.size() - 1), {3}, 5},
        {"line break inside the row", Replaced(row3, "0,1,", "0,1,\n"), {3}, 5},
        {"quoted text cut by a line break", Replaced(row3, ",9.5,", ",'ab\ncd',"), {3}, 5},
        // The "(" starts a row of its own: 8.5,9.5,... whose OBC value 12.5 keeps it out.
        {"a \"(\" where a value should start", Replaced(row3, "0,1,", "0,1,("), {3}, 6},
    };
    for (const Layout layout : {Layout::OneLine, Layout::RowPerLineLf, Layout::RowPerLineCrLf}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(LayoutName(layout) + ": " + c.name);
            std::vector<std::string> rows = FiveRows();
            // The separator is added after the spoiled row, so a row without its parenthesis still
            // has its comma and, in the row-per-line layouts, its line end.
            rows[2] = c.badRow;
            const auto summary = Load(kDumpHead + Statement(layout, rows) + kDumpTail);

            ASSERT_EQ(store.RecordCount(), 4);
            for (int slot = 1; slot <= 4; ++slot) {
                // Slots 1 and 2 hold rows 1 and 2. Row 3 takes no slot, so slots 3 and 4 hold rows
                // 4 and 5.
                EXPECT_EQ(store.Value(slot, 0), slot < 3 ? slot : slot + 1) << "slot " << slot;
            }
            EXPECT_EQ(store.Timestamp(3), "2017-08-30 12:00:04 UTC");
            EXPECT_EQ(store.Value(4, 35), 40.5) << "the last row is whole";

            ASSERT_EQ(recorder.rows.size(), static_cast<std::size_t>(c.rowsRead));
            EXPECT_EQ(summary.RowsRead, c.rowsRead);
            std::vector<std::int64_t> malformed;
            for (std::size_t i = 0; i < recorder.rows.size(); ++i) {
                const auto& row = recorder.rows[i];
                EXPECT_EQ(row.Number, static_cast<std::int64_t>(i) + 1) << "numbers run on";
                // Exactly one fate must be told for each row, the malformed ones included; a row
                // without one would leave a listener waiting.
                EXPECT_EQ(row.FateCalls, 1) << "row " << row.Number;
                if (row.Fate == RowFate::Malformed) {
                    malformed.push_back(row.Number);
                    // Slots start at 1, so 0 stands for a row that is not in the store.
                    EXPECT_EQ(row.Slot, 0);
                }
            }
            EXPECT_EQ(recorder.fatesOutOfOrder, 0);
            EXPECT_EQ(malformed, c.malformed);
            EXPECT_EQ(summary.RowsMalformed, static_cast<std::int64_t>(c.malformed.size()));
            EXPECT_EQ(summary.FirstMalformedRow, c.malformed.front());
            EXPECT_EQ(summary.RowsStored, 4);

            // The malformed row's text is its own: no line break, nothing of row 4.
            const std::string& text = recorder.rows[2].Text;
            EXPECT_EQ(text.substr(0, 4), "3,7,");
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("4,7,"), std::string::npos) << text;
            // With six rows read, the fourth is the one that began at the stray parenthesis, with
            // 8.5 as its first value. Otherwise it is row 4, read from its start.
            EXPECT_EQ(recorder.rows[3].Text.substr(0, 4), c.rowsRead == 6 ? "8.5," : "4,7,");
        }
    }
}

TEST_F(LoaderTest, EachRowTellsItsFateAndSlot) {
    std::vector<std::string> rows = {
        EpsRow(1, "2017-08-30 12:00:01"),
        EpsRow(2, "2017-08-30 12:00:02", 3),  // held back by the row filter
        Replaced(EpsRow(3, "2017-08-30 12:00:03"), ",9.5,", ",9'5,"),
        EpsRow(4, "2017-08-31 12:00:04"),
    };
    // These are 1000 more rows. Rows 1 and 4 already hold two slots, so 998 of them fit and the
    // last 2 are dropped.
    for (int id = 5; id < 1005; ++id) rows.push_back(EpsRow(id, "2017-08-30 12:00:00"));
    const std::string text = OneLineStatement(rows);

    auto summary = Load(text);
    EXPECT_EQ(recorder.rows[0].Fate, RowFate::Stored);
    EXPECT_EQ(recorder.rows[0].Slot, 1);
    EXPECT_EQ(recorder.rows[1].Fate, RowFate::LeftOutByRowFilter);
    EXPECT_EQ(recorder.rows[1].Slot, 0);
    EXPECT_EQ(recorder.rows[2].Fate, RowFate::Malformed);
    EXPECT_EQ(recorder.rows[3].Fate, RowFate::Stored);
    EXPECT_EQ(recorder.rows[3].Slot, 2);
    EXPECT_EQ(recorder.rows.back().Fate, RowFate::PastCapacity);
    EXPECT_EQ(recorder.rows.back().Slot, 0);
    EXPECT_EQ(summary.RowsDropped, 2);
    EXPECT_EQ(summary.RowsMalformed, 1);

    summary = Load(text, "2017-08-30");  // a malformed row of the day is still malformed
    // For a single day the row filter does not apply, so the OBC of 3 no longer keeps row 2 out.
    EXPECT_EQ(recorder.rows[1].Fate, RowFate::Stored);
    EXPECT_EQ(recorder.rows[2].Fate, RowFate::Malformed);
    EXPECT_EQ(recorder.rows[3].Fate, RowFate::OtherDay);
    EXPECT_EQ(recorder.rows[3].Slot, 0);
    EXPECT_EQ(summary.FirstMalformedRow, 3);
    // Rows 1 and 2 fill slots 1 and 2, row 3 is malformed and row 4 is of another day, so row 5
    // comes next.
    EXPECT_EQ(store.Value(3, 0), 5) << "slots follow on without a gap";
    for (const auto& row : recorder.rows) EXPECT_EQ(row.FateCalls, 1) << row.Number;
}

// A faulty last row must neither end the load nor run on into what follows the statement:
// the next statement of the table is read, a statement of another table is not.
TEST_F(LoaderTest, AMalformedLastRowEndsItsStatementOnly) {
    // Both rows have an OBC of 1 and would pass the row filter. If the loader ran on past the end
    // of the EPS statement, they would show up in the store and the counts.
    const std::string adcs =
        "INSERT INTO `ADCS` VALUES\n(90,7,'2017-08-30 12:00:00',0,1),\n"
        "(91,7,'2017-08-30 12:00:00',0,1);\n";
    const std::vector<std::string> second = {EpsRow(6, "2017-08-30 12:01:00"),
                                             EpsRow(7, "2017-08-30 12:01:01")};
    // In row 5, ",11.5," is value 6. The first 50 characters end right after the 13.5 at index 8,
    // so the missing parenthesis comes after a whole value and is the fault being tested.
    const struct {
        const char* name;
        std::string lastRow;
    } faults[] = {
        {"stray quote", Replaced(EpsRow(5, "2017-08-30 12:00:05"), ",11.5,", ",11'5,")},
        {"unclosed quote", Replaced(EpsRow(5, "2017-08-30 12:00:05"), ",11.5,", ",'11.5,")},
        {"missing parenthesis", EpsRow(5, "2017-08-30 12:00:05").substr(0, 50)},
    };
    for (const Layout layout : {Layout::OneLine, Layout::RowPerLineLf}) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(LayoutName(layout) + ": " + fault.name);
            std::vector<std::string> first = FiveRows();
            first[4] = fault.lastRow;
            const auto summary = Load(kDumpHead + Statement(layout, first) + kDumpTail + adcs +
                                      "LOCK TABLES `EPS` WRITE;\n" + Statement(layout, second));
            EXPECT_EQ(summary.Statements, 2);
            // Five rows of the first statement and two of the second; the two ADCS rows are not
            // counted.
            EXPECT_EQ(summary.RowsRead, 7);
            EXPECT_EQ(summary.RowsMalformed, 1);
            EXPECT_EQ(summary.FirstMalformedRow, 5);
            ASSERT_EQ(store.RecordCount(), 6);
            // Rows 1 to 4 fill the first four slots, so row 6 follows directly in slot 5.
            EXPECT_EQ(store.Value(5, 0), 6);
            EXPECT_EQ(store.Value(6, 0), 7);
        }
    }
}

// A dump cut off inside a row and written on at once with the next statement (an interrupted
// dump appended to): the next statement is read from its start.
TEST_F(LoaderTest, AStatementCutOffInARowEndsBeforeTheNextStatement) {
    // Both cuts leave a quote open, one in a later value and one in the date. A search for the
    // closing quote that did not stop at the line break would swallow the INSERT on the next line.
    for (const std::string cut : {"(3,7,'2017-08-30 12:00:03',0,1,'ab\n", "(3,7,'2017\n"}) {
        SCOPED_TRACE(cut);
        const std::string text =
            std::string(kEpsPrefix) + " " + EpsRow(1, "2017-08-30 12:00:01") + "," + cut +
            OneLineStatement({EpsRow(4, "2017-08-30 12:00:04"), EpsRow(5, "2017-08-30 12:00:05")});
        const auto summary = Load(text);
        EXPECT_EQ(summary.Statements, 2);
        EXPECT_EQ(summary.RowsMalformed, 1);
        ASSERT_EQ(store.RecordCount(), 3);
        // The row that was cut off takes no slot, so row 4 follows row 1.
        EXPECT_EQ(store.Value(2, 0), 4);
        EXPECT_EQ(store.Value(3, 0), 5);
    }
}

// Forms that dumps write are no faults: quoted texts holding "),(", "," or quotes, NULL,
// binary and hex literals, blanks around values.
TEST_F(LoaderTest, ValuesOfRealDumpsAreNotMalformed) {
    // A word may stand before a quote, with or without a blank, as in _binary 'z),(' or X'0A'.
    // Digits after a closing quote, by contrast, are a fault in the malformed cases above.
    const std::vector<std::string> rows = {
        "(1,7,'2017-08-30 12:00:01',0,1,'a),(b',NULL,'it\\'s','x,y','say ''hi''',-1.5e3)",
        "( 2 , 7 ,'2017-08-30 12:00:02', 0 , 1 , _binary 'z),(' , X'0A' , 0x1F , b'1' , 9 )",
        "(3,7,'2017-08-30 12:00:03',0,1,_utf8mb4'q',N'\\\\',-.5,+2,'')",
    };
    for (const Layout layout : {Layout::OneLine, Layout::RowPerLineLf, Layout::RowPerLineCrLf}) {
        SCOPED_TRACE(LayoutName(layout));
        const auto summary = Load(Statement(layout, rows));
        EXPECT_EQ(summary.RowsMalformed, 0);
        EXPECT_EQ(summary.FirstMalformedRow, 0);
        ASSERT_EQ(store.RecordCount(), 3);
        // The number -1.5e3 is read with its sign and exponent. It is found at index 10 only if
        // NULL and each quoted text, whatever commas or parentheses it holds, count as one value.
        EXPECT_EQ(store.Value(1, 10), -1500);
        EXPECT_EQ(store.Value(2, 0), 2);
        EXPECT_EQ(store.Value(2, 8), 0) << "b'1' is quoted text";
        // The blanks around the 9 and the literals before it do not shift its index.
        EXPECT_EQ(store.Value(2, 9), 9);
        EXPECT_EQ(store.Timestamp(2), "2017-08-30 12:00:02 UTC");
        EXPECT_EQ(store.Value(3, 7), -0.5);
        ASSERT_EQ(recorder.rows.size(), 3u);
        EXPECT_EQ(recorder.rows[0].Text, rows[0].substr(1) + ",");
    }
}

// Memory that runs out while rows are handed out ends the load without an abort.
TEST_F(LoaderTest, RunningOutOfMemoryEndsTheLoadAsTooLargeForMemory) {
    class GreedyListener : public testing::LoadRecorder {
      public:
        using LoadRecorder::LoadRecorder;
        void OnRowRead(std::int64_t number, std::string_view text, std::string_view day) override {
            // Throws before the base class records the row, so the events hold one "row" although
            // the loader handed out two.
            if (number == 2) throw std::bad_alloc();
            LoadRecorder::OnRowRead(number, text, day);
        }
    } greedy(&store);
    const auto summary =
        LoadSqlDumpText(profile, store,
                        DumpText::FromString(OneLineStatement({EpsRow(1, "2017-08-30 12:00:01"),
                                                               EpsRow(2, "2017-08-30 12:00:02"),
                                                               EpsRow(3, "2017-08-30 12:00:03")})),
                        kAllDays, greedy);
    // The exception must not leave the loader. It still reports the finish, and the third row is
    // never handed out.
    EXPECT_EQ(greedy.events, (std::vector<std::string>{"started", "row", "finished"}));
    // The flag is false although the text was already in memory, so it also tells of a load that
    // ended early.
    EXPECT_FALSE(summary.FileRead);
    EXPECT_EQ(summary.ReadError, kTooLargeForMemory);
    EXPECT_EQ(store.RecordCount(), 1) << "the row stored before stays";
    EXPECT_EQ(greedy.countAtFinish, 1);
}

class LoaderFileTest : public LoaderTest {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // in separate processes do not remove each other's files in TearDown.
        folder =
            std::filesystem::temp_directory_path() /
            ("kelvra-loader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The counterpart of Load for a path: the recorder is fresh, the store is kept.
    LoadSummary LoadFile(const std::filesystem::path& path) {
        recorder = LoadRecorder(&store);
        return LoadSqlDump(profile, store, path.string(), kAllDays, recorder);
    }

    std::filesystem::path folder;
};

TEST_F(LoaderFileTest, ReadsADumpFile) {
    const auto path = folder / "eps.sql";
    // Binary mode writes the line ends as they are. The temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary)
        << kDumpHead << OneLineStatement({EpsRow(1, "2017-08-30 12:00:00")}) << kDumpTail;
    const auto summary = LoadFile(path);
    EXPECT_TRUE(summary.FileRead);
    EXPECT_EQ(store.RecordCount(), 1);
}

TEST_F(LoaderFileTest, UnreadablePathsLoadNothingAndSayWhy) {
    std::ofstream(folder / "loaded.sql") << OneLineStatement({EpsRow(1, "2017-08-30 12:00:00")});
    // Opening the file for writing is enough to create it empty.
    std::ofstream(folder / "empty.sql");
    // The folder exists but is not a file that can be read as a dump. The empty file is no error:
    // it is read and gives no rows.
    const struct {
        std::filesystem::path path;
        bool readable;
    } cases[] = {
        {folder / "missing.sql", false},
        {folder, false},
        {folder / "empty.sql", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // One record is loaded first, so the 0 expected below proves that a failed read clears the
        // count too.
        LoadFile(folder / "loaded.sql");
        ASSERT_EQ(store.RecordCount(), 1);
        const auto summary = LoadFile(c.path);
        EXPECT_EQ(summary.FileRead, c.readable);
        EXPECT_EQ(summary.ReadError.empty(), c.readable);
        EXPECT_EQ(store.RecordCount(), 0);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "finished"}));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.sql")) << "the loader creates no file";
}

// A file larger than the memory the process may have: an error, never an abort. Run in a child
// process whose address space is capped. Sanitizers reserve more address space than any cap
// leaves, so their builds skip this.
TEST_F(LoaderFileTest, AFileTooLargeForMemoryIsAnErrorNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "address space capping does not work under sanitizers";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    GTEST_SKIP() << "address space capping does not work under sanitizers";
#endif
#endif
    const auto path = folder / "huge.sql";
    std::ofstream(path, std::ios::binary) << OneLineStatement({EpsRow(1, "2017-08-30 12:00:00")});
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // sparse: costs no disk
    // In this style the child starts the test binary again and runs this test up to the exit
    // check, so the lines above run in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto loadUnderCap = [&] {
        long pages = 0;
        // The first number in this file is the size of the process's address space in pages.
        std::ifstream("/proc/self/statm") >> pages;
        // The cap is what the process uses now plus 256 MB. The file of 1 GB cannot fit into that,
        // while the loader's small allocations still can.
        const rlim_t cap =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::getpagesize()) + (rlim_t{256} << 20);
        const rlimit limit{cap, cap};
        // Exit code 3 tells a cap that could not be set from a failed check, which gives 1.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        const auto summary = LoadFile(path);
        const bool told =
            !summary.FileRead && summary.ReadError.find("memory") != std::string::npos;
        const bool reported = recorder.events == std::vector<std::string>{"started", "finished"};
        // The parent sees nothing of the child but its exit code, so all the checks are folded
        // into it. Ending here also skips destructors and leaves removing the folder to the
        // parent.
        std::_Exit(told && reported && store.RecordCount() == 0 ? 0 : 1);
    };
    EXPECT_EXIT(loadUnderCap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelvra
