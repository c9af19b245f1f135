// A one-day load cuts the rows of other days out without reading their values. Whatever the
// text, it must report every row as a load of all days reports it (the full grammar): the
// same row text and day text, malformed or not; and it must store exactly the well-formed
// rows of its day, with the values that a load of all days gives them.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kelvra/sql_dump_loader.h"
#include "load/readers/row_shape.h"
#include "load_recorder.h"
#include "system/processor.h"

namespace kelvra {
namespace {

using testing::LoadRecorder;

constexpr std::string_view kDay = "2017-08-30";

struct Loaded {
    LoadRecorder Recorder;
    std::vector<std::vector<double>> Values;  // slots 1 .. RecordCount
};

Loaded Load(const TelemetryProfile& profile, const std::string& text, std::string_view day) {
    RecordStore store(profile);
    Loaded loaded;
    LoadSqlDumpText(profile, store, DumpText::FromString(text), day, loaded.Recorder);
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        const TelemetryRecord record = store.Record(slot);
        loaded.Values.emplace_back(record.Values.begin(), record.Values.end());
    }
    return loaded;
}

// Loads `text` for all days and for kDay, and compares the reports row by row. Values are
// compared for a profile without a row filter, whose load of all days stores every
// well-formed row.
void ExpectOneDayAsAllDays(const TelemetryProfile& profile, const std::string& text) {
    const Loaded all = Load(profile, text, kAllDays);
    const Loaded oneDay = Load(profile, text, kDay);
    ASSERT_EQ(oneDay.Recorder.rows.size(), all.Recorder.rows.size());
    std::vector<std::vector<double>> dayValues;  // of the rows of kDay, in the load of all days
    std::size_t stored = 0;
    for (std::size_t i = 0; i < all.Recorder.rows.size(); ++i) {
        const testing::RecordedRow& expected = all.Recorder.rows[i];
        const testing::RecordedRow& row = oneDay.Recorder.rows[i];
        const std::string where = "row " + std::to_string(i + 1) + ": " + expected.Text;
        ASSERT_EQ(row.Text, expected.Text) << where;
        ASSERT_EQ(row.Day, expected.Day) << where;
        const bool malformed = expected.Fate == RowFate::Malformed;
        ASSERT_EQ(row.Fate == RowFate::Malformed, malformed) << where;
        if (malformed) continue;
        const bool ofTheDay = expected.Day == kDay;
        ASSERT_EQ(row.Fate, ofTheDay ? RowFate::Stored : RowFate::OtherDay) << where;
        if (ofTheDay && !profile.RowFilter) {
            ASSERT_EQ(expected.Fate, RowFate::Stored) << where;
            ASSERT_LT(stored, oneDay.Values.size());
            EXPECT_EQ(oneDay.Values[stored],
                      all.Values[static_cast<std::size_t>(expected.Slot - 1)])
                << where;
        }
        if (ofTheDay) ++stored;
    }
    EXPECT_EQ(oneDay.Values.size(), stored);
}

// A random row of pieces of every kind: plain numbers, NULL, words and introducers, quoted
// texts with escapes and separators, blanks, line breaks, stray parentheses and quotes, long
// values that cross the blocks a scan looks at, and dates of the day, of others, bare, cut
// short or missing.
std::string RandomRow(std::mt19937& random, int id) {
    static const std::vector<std::string> pieces = {
        "0",     "7",     "-3",        "1234.5678", ".5",      "9.8e-05", "NULL",
        "abc",   "X'0A'", "_utf8 'x'", "'a,b)c'",   "'x''y'",  "'\\''",   "'(',",
        " ",     "\n",    "\\",        "(",         "'",       ")",       "",
        "12abc", "5 6",   "NULL\tx",   "7\r",       "'it\\'s'"};
    static const std::vector<std::string> dates = {"'2017-08-30 12:00:00'",
                                                   "'2017-08-29 23:59:59'",
                                                   "'2017-08-30'",
                                                   "2017-08-30",
                                                   "NULL",
                                                   "'2017-08-3'",
                                                   "'2017-08-30 1\n2'",
                                                   "'2017-08-30 '' x'",
                                                   "'2017-08-31 00:00:00' "};
    std::uniform_int_distribution<int> chance(0, 99);
    std::string row = "(";
    row += std::to_string(id);
    if (chance(random) < 95) {
        row += ',';
        row += dates[static_cast<std::size_t>(chance(random)) % dates.size()];
    }
    const int values = chance(random) * 2;
    for (int v = 0; v < values; ++v) {
        row += ',';
        if (chance(random) < 85) {
            row += std::to_string(chance(random) * 37 - 900);
            row += '.';
            row += std::to_string(v);
        } else if (chance(random) < 10) {
            row += '\'';
            row.append(static_cast<std::size_t>(chance(random)), 'w');
            row += '\'';
        } else {
            row += pieces[static_cast<std::size_t>(chance(random)) % pieces.size()];
        }
    }
    return row + ")";
}

std::string RandomDump(std::mt19937& random, int rows, bool rowPerLine) {
    std::string text = "INSERT INTO `HighFreq` VALUES ";
    for (int r = 0; r < rows; ++r) {
        if (r > 0) text += rowPerLine ? ",\n" : ",";
        text += RandomRow(random, r);
    }
    return text + (random() % 2 == 0 ? ";\n" : "");
}

TEST(OneDayLoad, ReportsEveryRowAsALoadOfAllDays) {
    std::mt19937 random(20170830);
    for (int trial = 0; trial < 300; ++trial) {
        const std::string text = RandomDump(random, 1 + trial % 40, trial % 3 == 0);
        ExpectOneDayAsAllDays(HighFreqProfile(), text);
        ExpectOneDayAsAllDays(EpsProfile(), text);
        if (HasFailure()) return;
    }
}

// A statement large enough for a second thread, whose rows of other days are mostly of the
// common form, with now and then one that only the full grammar reads.
TEST(OneDayLoad, ReportsEveryRowAsALoadOfAllDaysOnTwoThreads) {
    std::mt19937 random(20170831);
    std::string text = "INSERT INTO `HighFreq` VALUES ";
    std::uniform_int_distribution<int> chance(0, 99);
    for (int r = 0; r < 6000; ++r) {
        if (r > 0) text += ',';
        if (chance(random) < 3) {
            text += RandomRow(random, r);
            continue;
        }
        text += '(';
        text += std::to_string(r);
        text += r % 7 == 0 ? ",'2017-08-30 10:00:00'" : ",'2017-08-29 10:00:00'";
        for (int v = 0; v < 100; ++v) {
            text += ',';
            text += std::to_string(r * v % 9973);
            text += ".5";
        }
        text += ",'a text, (with) ''quotes'' and \\'escapes\\'')";
    }
    ExpectOneDayAsAllDays(HighFreqProfile(), text + ";\n");
}

// The shape scan, where the common-row reader reads a row, finds the same parts.
TEST(RowShapeScan, FindsThePartsTheCommonReaderFinds) {
    const std::vector<std::string> rows = {
        "(1,'2017-08-30 12:00:00',-2,3.5,NULL,'a''b',1e5)",
        "(1,'it\\'s, (here)',2,'),(',3)",
        "(1,'" + std::string(300, 'x') + "',2,3)",
        "(1)",
        "(1,'d',3,4,5,6,7,8,9,10,11,12)",
    };
    for (const std::string& row : rows) {
        const std::string text = "INSERT INTO `HighFreq` VALUES " + row + ",(2)";
        const std::size_t open = text.find('(');
        for (const int dateColumn : {0, 1, 2, 5}) {
            std::vector<double> values(12);
            detail::CommonRow common;
            ASSERT_TRUE(detail::ParseCommonRowPortable(text, open, values, dateColumn, common))
                << row;
            detail::CommonRow shape;
            ASSERT_TRUE(detail::ScanRowShape(text, open, dateColumn, shape)) << row;
            EXPECT_EQ(shape.End, common.End) << row;
            EXPECT_EQ(shape.HasDate, common.HasDate) << row;
            if (common.HasDate) {
                EXPECT_EQ(shape.DateStart, common.DateStart) << row;
                EXPECT_EQ(shape.DateEnd, common.DateEnd) << row;
            }
        }
    }
}

// Both roads of the shape scan take the same rows, at every "(" of random text, and find
// the same parts in them.
TEST(RowShapeScan, EveryRoadFindsWhatThePortableOneFinds) {
    if (!detail::Processor().Avx512MaskScans) GTEST_SKIP() << "no AVX-512 on this processor";
    std::mt19937 random(20170901);
    int differences = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const std::string text = RandomDump(random, 1 + trial % 30, trial % 3 == 0);
        for (std::size_t open = text.find('('); open != std::string::npos;
             open = text.find('(', open + 1)) {
            for (const int dateColumn : {0, 1, 2, 5}) {
                detail::CommonRow portable;
                detail::CommonRow fast;
                const bool portableTook =
                    detail::ScanRowShapePortable(text, open, dateColumn, portable);
                const bool fastTook = detail::ScanRowShapeAvx512(text, open, dateColumn, fast);
                const bool same = portableTook == fastTook &&
                                  (!portableTook ||
                                   (fast.End == portable.End && fast.HasDate == portable.HasDate &&
                                    (!portable.HasDate || (fast.DateStart == portable.DateStart &&
                                                           fast.DateEnd == portable.DateEnd))));
                if (!same && ++differences <= 5) {
                    ADD_FAILURE() << "date column " << dateColumn << ", row at " << open << ": "
                                  << text.substr(open, 80);
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kelvra
