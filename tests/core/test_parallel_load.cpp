// A large statement is read on two threads: the later half ahead, taken over when the calling
// thread's own parse arrives at its first row. Whatever the text, the result must be the one
// of a load on a single thread: the same events in the same order, the same store. So must a
// load into a window of a store whose values are read from the row texts, as the exporter's.

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "export/row_text_values.h"
#include "kelvra/sql_dump_loader.h"
#include "load/load_variants.h"
#include "load_recorder.h"
#include "store/record_window.h"

namespace kelvra {
namespace {

using testing::LoadRecorder;

// Keeps the calling thread, and so the load, on one core until dropped.
class OneCore {
  public:
    OneCore() {
        sched_getaffinity(0, sizeof previous_, &previous_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof previous_, &previous_); }

  private:
    cpu_set_t previous_{};
};

int UsableCores() {
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

struct LoadResult {
    LoadSummary Summary;
    LoadRecorder Recorder;
    std::vector<std::vector<double>> Values;  // slots 1 .. RecordCount
    std::vector<std::string> Timestamps;
};

LoadResult Load(const TelemetryProfile& profile, const std::string& text, std::string_view day) {
    RecordStore store(profile);
    LoadResult result;
    result.Recorder = LoadRecorder(&store);
    result.Summary =
        LoadSqlDumpText(profile, store, DumpText::FromString(text), day, result.Recorder);
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        const TelemetryRecord record = store.Record(slot);
        result.Values.emplace_back(record.Values.begin(), record.Values.end());
        result.Timestamps.emplace_back(record.Timestamp);
    }
    return result;
}

// Loads `text` on one core and on all, and expects the very same outcome.
void ExpectSameOnOneAndTwoThreads(const TelemetryProfile& profile, const std::string& text,
                                  std::string_view day) {
    LoadResult single;
    {
        OneCore pinned;
        single = Load(profile, text, day);
    }
    const LoadResult both = Load(profile, text, day);

    EXPECT_EQ(both.Summary.Statements, single.Summary.Statements);
    EXPECT_EQ(both.Summary.RowsRead, single.Summary.RowsRead);
    EXPECT_EQ(both.Summary.RowsStored, single.Summary.RowsStored);
    EXPECT_EQ(both.Summary.RowsDropped, single.Summary.RowsDropped);
    EXPECT_EQ(both.Summary.RowsMalformed, single.Summary.RowsMalformed);
    EXPECT_EQ(both.Summary.FirstMalformedRow, single.Summary.FirstMalformedRow);
    EXPECT_EQ(both.Recorder.events, single.Recorder.events);
    EXPECT_EQ(both.Recorder.fatesOutOfOrder, 0);
    ASSERT_EQ(both.Recorder.rows.size(), single.Recorder.rows.size());
    int differentRows = 0;
    for (std::size_t i = 0; i < single.Recorder.rows.size(); ++i) {
        const testing::RecordedRow& a = both.Recorder.rows[i];
        const testing::RecordedRow& b = single.Recorder.rows[i];
        if ((a.Number != b.Number || a.Text != b.Text || a.Day != b.Day || a.Fate != b.Fate ||
             a.Slot != b.Slot || a.FateCalls != 1) &&
            ++differentRows <= 3) {
            ADD_FAILURE() << "row " << b.Number << " differs: number " << a.Number << ", fate "
                          << static_cast<int>(a.Fate) << " / " << static_cast<int>(b.Fate)
                          << ", slot " << a.Slot << " / " << b.Slot;
        }
    }
    EXPECT_EQ(differentRows, 0);
    ASSERT_EQ(both.Values.size(), single.Values.size());
    for (std::size_t slot = 0; slot < single.Values.size(); ++slot) {
        ASSERT_EQ(both.Values[slot], single.Values[slot]) << "slot " << slot + 1;
        ASSERT_EQ(both.Timestamps[slot], single.Timestamps[slot]) << "slot " << slot + 1;
    }
}

// Takes each record as the load stores it, the way a streaming export does: its values as
// ReadStoredValues gives them, and its timestamp, from the slot the load names.
class RecordTaker : public LoadRecorder {
  public:
    RecordTaker(const TelemetryProfile& profile, const RecordStore& store)
        : LoadRecorder(&store), profile_(profile), store_(store) {}

    void OnRowRead(std::int64_t number, std::string_view text, std::string_view day) override {
        LoadRecorder::OnRowRead(number, text, day);
        lastText_ = text;
    }
    void OnRowFate(std::int64_t number, RowFate fate, int slot) override {
        LoadRecorder::OnRowFate(number, fate, slot);
        if (fate != RowFate::Stored) return;
        std::vector<double> values(static_cast<std::size_t>(store_.RecordWidth()));
        detail::ReadStoredValues(profile_, store_, slot, lastText_, values);
        taken.Values.push_back(std::move(values));
        taken.Timestamps.emplace_back(store_.Timestamp(slot));
    }

    struct Records {
        std::vector<std::vector<double>> Values;
        std::vector<std::string> Timestamps;
    } taken;

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    std::string_view lastText_;
};

// Loads `text` into a window of a store, its values left to be read from the row texts, as
// kelvra_export does, and expects the records taken as they are stored, and every event, to
// be those of a load into a whole store on one core.
void ExpectSameIntoAWindow(const TelemetryProfile& profile, const std::string& text,
                           std::string_view day) {
    LoadResult single;
    {
        OneCore pinned;
        single = Load(profile, text, day);
    }
    // A small window, so that its slots are written over many times.
    detail::RecordWindow window(profile, 97);
    RecordTaker taker(profile, window);
    const LoadSummary summary = detail::LoadSqlDumpTextWith(
        profile, window, DumpText::FromString(text), day, taker, {.ValuesReadFromRowTexts = true});
    EXPECT_EQ(summary.Statements, single.Summary.Statements);
    EXPECT_EQ(summary.RowsStored, single.Summary.RowsStored);
    EXPECT_EQ(summary.RowsDropped, single.Summary.RowsDropped);
    EXPECT_EQ(summary.RowsMalformed, single.Summary.RowsMalformed);
    EXPECT_EQ(taker.events, single.Recorder.events);
    ASSERT_EQ(taker.rows.size(), single.Recorder.rows.size());
    for (std::size_t i = 0; i < taker.rows.size(); ++i) {
        const testing::RecordedRow& a = taker.rows[i];
        const testing::RecordedRow& b = single.Recorder.rows[i];
        ASSERT_TRUE(a.Text == b.Text && a.Day == b.Day && a.Fate == b.Fate && a.Slot == b.Slot)
            << "row " << b.Number;
    }
    ASSERT_EQ(taker.taken.Values.size(), single.Values.size());
    for (std::size_t slot = 0; slot < single.Values.size(); ++slot) {
        ASSERT_EQ(taker.taken.Values[slot], single.Values[slot]) << "slot " << slot + 1;
        ASSERT_EQ(taker.taken.Timestamps[slot], single.Timestamps[slot]) << "slot " << slot + 1;
    }
}

// A row of `width` values: the id, the quoted date, then numbers of every form a dump has,
// NULL and quoted texts with escapes.
std::string Row(int id, int width, int dateColumn, const std::string& day) {
    std::string row = "(";
    for (int j = 0; j < width; ++j) {
        if (j > 0) row += ',';
        const int kind = (id * 7 + j * 13) % 11;
        if (j == 0) {
            row += std::to_string(id);
        } else if (j == dateColumn) {
            char date[40];
            std::snprintf(date, sizeof date, "'%s %02d:%02d:%02d'", day.c_str(), id / 3600 % 24,
                          id / 60 % 60, id % 60);
            row += date;
        } else if (j == 4) {
            row += std::to_string(id % 4);  // the OBC value: the EPS and ADCS RowFilter's
        } else if (kind == 0) {
            row += "NULL";
        } else if (kind == 1) {
            row += "'it''s \\'quoted\\' (text), too'";
        } else if (kind == 2) {
            row +=
                std::to_string(id % 1000) + "." + std::to_string(j) + "e-" + std::to_string(j % 9);
        } else if (kind == 3) {
            row.push_back('-');
            row += std::to_string(id) + "." + std::to_string(j * 37 % 1000);
        } else if (kind == 4) {
            row += "12345678901234567890";  // too many digits for the short reader
        } else {
            row += std::to_string(id * 31 + j);
        }
    }
    return row + ")";
}

struct DumpShape {
    std::string Name;
    const TelemetryProfile* Profile;
    bool RowPerLine = false;
    // Rows, by index in the statement, replaced by the given text.
    std::vector<std::pair<int, std::string>> Replaced;
    std::string Day = std::string(kAllDays);
    // When not 0: a new statement begins once one holds this many bytes, as a dump tool
    // cuts a table (each statement then large enough for a second thread of its own).
    std::size_t StatementBytes = 0;
    // When not 0: this many rows, of this many values (fewer than the profile's).
    int Rows = 0;
    int ValuesPerRow = 0;
    // What stands between the last row of a statement and the next statement's prefix.
    std::string StatementBreak = ";\n";
};

void PrintTo(const DumpShape& shape, std::ostream* out) {
    *out << shape.Name;
}

constexpr int kRows = 9000;  // about 5 MB of HighFreq rows: enough for a second thread

std::string Dump(const DumpShape& shape) {
    const TelemetryProfile& profile = *shape.Profile;
    const std::string statementStart =
        std::string(profile.StatementPrefix) + (shape.RowPerLine ? "\n" : " ");
    std::string text = "-- dump\nLOCK TABLES WRITE;\n" + statementStart;
    std::size_t statementBegin = text.size();
    const int rows = shape.Rows != 0 ? shape.Rows : profile.Capacity < kRows ? 5 * kRows : kRows;
    const int width = shape.ValuesPerRow != 0 ? shape.ValuesPerRow : profile.RecordWidth;
    for (int i = 0; i < rows; ++i) {
        std::string row =
            Row(i + 1, width, profile.DateColumn, i < rows / 3 ? "2017-08-20" : "2017-08-21");
        for (const auto& [index, replacement] : shape.Replaced) {
            if (index == i) row = replacement;
        }
        text += row;
        if (i + 1 == rows) {
            text += ";\n";
        } else if (shape.StatementBytes != 0 &&
                   text.size() - statementBegin >= shape.StatementBytes) {
            text += shape.StatementBreak + statementStart;
            statementBegin = text.size();
        } else {
            text += shape.RowPerLine ? ",\n" : ",";
        }
    }
    return text + "UNLOCK TABLES;\n";
}

std::string LongQuotedRow(int length) {
    std::string text = "(1,'2017-08-20 00:00:00','";
    while (static_cast<int>(text.size()) < length) text += "x),(2,'2017-08-20 00:00:01',3";
    return text + "',5)";
}

// A row whose quoted text is full of what looks like the break between two statements.
std::string LongQuotedRowWithBreaks(int length) {
    std::string text = "(1,'2017-08-20 00:00:00','";
    while (static_cast<int>(text.size()) < length) {
        text += "x);\nINSERT INTO `HighFreq` VALUES (2,'2017-08-20 00:00:01',3";
    }
    return text + "',5)";
}

class ParallelLoadTest : public ::testing::TestWithParam<DumpShape> {};

TEST_P(ParallelLoadTest, GivesWhatASingleThreadGives) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core only: no second thread to compare with";
    const DumpShape& shape = GetParam();
    ExpectSameOnOneAndTwoThreads(*shape.Profile, Dump(shape), shape.Day);
}

TEST_P(ParallelLoadTest, GivesTheSameRecordsIntoAWindowWithValuesFromTheRowTexts) {
    const DumpShape& shape = GetParam();
    ExpectSameIntoAWindow(*shape.Profile, Dump(shape), shape.Day);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ParallelLoadTest,
    ::testing::Values(
        DumpShape{"OneLine", &HighFreqProfile(), false, {}},
        DumpShape{"RowPerLine", &HighFreqProfile(), true, {}},
        DumpShape{"OneDayInBothHalves", &HighFreqProfile(), false, {}, "2017-08-21"},
        DumpShape{"OneDayInTheFirstHalf", &HighFreqProfile(), false, {}, "2017-08-20"},
        DumpShape{"NoDayMatches", &HighFreqProfile(), false, {}, "1999-01-01"},
        // The row filter holds rows back, and the store fills up: rows are dropped.
        DumpShape{"EpsPastCapacity", &EpsProfile(), false, {}},
        DumpShape{"AdcsOneDay", &AdcsProfile(), false, {}, "2017-08-21"},
        // A "),(" in a quoted text of the first half: the rows before the second thread's
        // start are miscounted, so its slots are wrong and the calling thread reads on alone.
        DumpShape{"SeparatorInAQuotedTextBefore",
                  &HighFreqProfile(),
                  false,
                  {{100, "(7,'2017-08-20 01:02:03','a),(b',4)"}}},
        // The middle of the statement falls into a long quoted text full of "),(": the second
        // thread starts inside it.
        DumpShape{"MiddleInsideAQuotedText",
                  &HighFreqProfile(),
                  false,
                  {{kRows / 2 - 200, LongQuotedRow(400000)}}},
        // Malformed rows on either side of the middle, and rows with blanks, which only the
        // full grammar reads.
        DumpShape{"MalformedAndBlankRows",
                  &HighFreqProfile(),
                  false,
                  {{10, "(5,'2017-08-20 00:00:00',81'25,3)"},
                   {kRows / 2 + 50, "(5,'2017-08-20 00:00:00',7"},
                   {kRows / 2 + 60, "(6, '2017-08-21 00:00:00' , 8 )"},
                   {kRows - 3, "(9,'2017-08-21 00:00:00','open"}}},
        // Rows of other days that only the full grammar reads, in the half read ahead: a
        // one-day load only cuts them out, on either thread.
        DumpShape{"OneDayPastRowsOnlyTheFullGrammarReads",
                  &HighFreqProfile(),
                  false,
                  {{kRows / 2 + 40, "(5,'2017-08-21 00:00:00',abc,X'0A',,NULL)"},
                   {kRows / 2 + 41, "(6,'2017-08-21 00:00:00', 8 ,_utf8 'x')"},
                   {kRows / 2 + 90, "(7,'2017-08-21 00:00:00',9'x,4)"}},
                  "2017-08-20"},
        // A first row of megabytes of ")" in a quoted text, which the count of row starts
        // (looking at each ")") takes far longer over than the parse, and a few "),(" that
        // it counts as rows: the calling thread passes the second thread's start, and writes
        // slots that the second thread would take for other rows, before that has settled.
        DumpShape{
            "CountSlowerThanTheParse",
            &HighFreqProfile(),
            false,
            {{0, "(1,'2017-08-20 00:00:00','),(),(),(),(" + std::string(4 << 20, ')') + "')"}}},
        DumpShape{"MalformedRowPerLine",
                  &HighFreqProfile(),
                  true,
                  {{kRows / 2 + 5, "(5,'2017-08-21 00:00:00',3'x,4)"}}},
        // A table cut into statements: each one's rows read ahead are its own.
        DumpShape{"Statements", &HighFreqProfile(), false, {}, std::string(kAllDays), 600000},
        DumpShape{
            "StatementsRowPerLine", &HighFreqProfile(), true, {}, std::string(kAllDays), 600000},
        DumpShape{"StatementsOneDay", &HighFreqProfile(), false, {}, "2017-08-21", 600000},
        DumpShape{
            "EpsStatementsPastCapacity", &EpsProfile(), false, {}, std::string(kAllDays), 600000},
        // The next statement's prefix in a quoted text: the statement seems to end there.
        DumpShape{"StatementPrefixInAQuotedText",
                  &HighFreqProfile(),
                  false,
                  {{300, "(7,'2017-08-20 01:02:03','INSERT INTO `HighFreq` VALUES (1)',4)"}},
                  std::string(kAllDays),
                  600000},
        // Statements too small to share one by one: the rows read ahead run on over them.
        DumpShape{"SmallStatements", &HighFreqProfile(), false, {}, std::string(kAllDays), 100000},
        DumpShape{"RowAStatement", &HighFreqProfile(), false, {}, std::string(kAllDays), 1},
        DumpShape{"RowAStatementOneDay", &HighFreqProfile(), false, {}, "2017-08-21", 1},
        DumpShape{
            "EpsRowAStatementPastCapacity", &EpsProfile(), false, {}, std::string(kAllDays), 1},
        DumpShape{"RowAStatementCrLf",
                  &HighFreqProfile(),
                  false,
                  {},
                  std::string(kAllDays),
                  1,
                  0,
                  0,
                  " ;\r\n\r\n"},
        // Between the statements, text that the statement loop passes over but a read ahead
        // does not: it stops there, and what it counted before it is short.
        DumpShape{"SemicolonOnALineOfItsOwn",
                  &HighFreqProfile(),
                  false,
                  {},
                  std::string(kAllDays),
                  100000,
                  0,
                  0,
                  "\n;\n"},
        DumpShape{"OtherTableBetweenStatements",
                  &HighFreqProfile(),
                  false,
                  {},
                  std::string(kAllDays),
                  100000,
                  0,
                  0,
                  ";\nINSERT INTO `ADCS` VALUES (1,7,'2017-08-30 12:00:00',0,1,2),(2,3);\n"},
        DumpShape{"CommentBetweenRowStatements",
                  &EpsProfile(),
                  false,
                  {},
                  "2017-08-21",
                  1,
                  0,
                  0,
                  ";\n-- next\n"},
        // Now and then other text between two statements, on either side of the middle:
        // a read ahead stops before it, and one that counts over it counts short.
        DumpShape{"RowAStatementOtherTextBetweenSome",
                  &HighFreqProfile(),
                  false,
                  {{kRows / 4,
                    "(5,'2017-08-20 00:00:00',7);\n-- x\nUNLOCK TABLES;\n"
                    "INSERT INTO `HighFreq` VALUES (6,'2017-08-20 00:00:00',8)"},
                   {kRows / 2 + 100,
                    "(7,'2017-08-21 00:00:00',9);\nINSERT INTO `EPS` VALUES "
                    "(1,2);\nINSERT INTO `HighFreq` VALUES (8,'2017-08-21 "
                    "00:00:00',10)"}},
                  std::string(kAllDays),
                  1},
        // The break between two statements in a quoted text, on either side of the middle:
        // the rows before a start are miscounted, or a start falls inside the text.
        DumpShape{"RowAStatementBreakInAQuotedText",
                  &HighFreqProfile(),
                  false,
                  {{200, "(7,'2017-08-20 01:02:03','a);\nINSERT INTO `HighFreq` VALUES (8,9',4)"},
                   {kRows / 2 - 100, LongQuotedRowWithBreaks(300000)}},
                  std::string(kAllDays),
                  1},
        DumpShape{"StatementsOtherTableBetween",
                  &HighFreqProfile(),
                  false,
                  {},
                  std::string(kAllDays),
                  600000,
                  0,
                  0,
                  ";\nINSERT INTO `ADCS` VALUES (1,7,'2017-08-30 12:00:00',0,1,2),(2,3);\n"},
        // A row of a later statement that only the full grammar reads, and a malformed one.
        DumpShape{"RowAStatementMalformedAndBlankRows",
                  &HighFreqProfile(),
                  false,
                  {{kRows / 2 + 50, "(5,'2017-08-20 00:00:00',7"},
                   {kRows / 2 + 60, "(6, '2017-08-21 00:00:00' , 8 )"},
                   {kRows - 30, "(9,'2017-08-21 00:00:00','open"}},
                  std::string(kAllDays),
                  1},
        // More short rows in the later half than one read ahead keeps: the rest of the
        // statement is shared again from where the calling thread takes over; the store
        // fills up on the way.
        DumpShape{
            "ManyShortRows", &HighFreqProfile(), false, {}, std::string(kAllDays), 0, 200000, 6},
        DumpShape{"ManyShortRowsOneDay", &HighFreqProfile(), false, {}, "2017-08-21", 0, 200000, 6},
        DumpShape{
            "EpsManyShortRows", &EpsProfile(), false, {}, std::string(kAllDays), 0, 200000, 6}),
    [](const ::testing::TestParamInfo<DumpShape>& info) { return info.param.Name; });

}  // namespace
}  // namespace kelvra
