// How the loader takes dumps that are not whole: statements cut short, rows of another width,
// empty rows, files read in pieces, and files written anew while they are read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "load/load_variants.h"
#include "load_recorder.h"
#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using testing::LoadRecorder;
using testing::ScopedTempFolder;
using testing::WriteFileBytes;

constexpr std::string_view kEpsPrefix = "INSERT INTO `EPS` VALUES ";

// An EPS row of `valueCount` values (the table has 36): id, packet id, the quoted date, user,
// OBC 1, then 5 + id, 6 + id, ...
std::string EpsRow(int id, int valueCount = 36) {
    std::string row =
        "(" + std::to_string(id) + ",7,'2017-08-30 10:00:" + std::to_string(10 + id % 50) + "',0,1";
    for (int i = 5; i < valueCount; ++i) row += "," + std::to_string(i + id);
    return row + ")";
}

std::string Rows(int first, int last, const std::string& separator) {
    std::string rows;
    for (int id = first; id <= last; ++id) rows += (id > first ? separator : "") + EpsRow(id);
    return rows;
}

LoadSummary LoadText(const TelemetryProfile& profile, RecordStore& store, const std::string& text,
                     LoadListener& listener, std::string_view day = kAllDays) {
    return LoadSqlDumpText(profile, store, DumpText::FromString(text), day, listener);
}

struct EndingCase {
    const char* What;
    std::string Text;
    int Stored;
    int Malformed;
    int CutShort;
    int LastRowBeforeCutShort;
};

std::vector<EndingCase> EndingCases() {
    const std::string oneLine = std::string(kEpsPrefix) + Rows(1, 3, ",");
    const std::string perLine = std::string(kEpsPrefix) + "\n" + Rows(1, 3, ",\n");
    const std::string perLineCrLf = std::string(kEpsPrefix) + "\r\n" + Rows(1, 3, ",\r\n");
    const std::string unlock = "UNLOCK TABLES;\n";
    return {
        {"one line, whole", oneLine + ";\n" + unlock, 3, 0, 0, 0},
        {"one line, cut after a row", oneLine, 3, 0, 1, 3},
        {"one line, cut after a row and its comma", oneLine + ",", 3, 0, 1, 3},
        {"one line, cut inside a row", oneLine + ",(4,7,'2017-08-3", 3, 1, 1, 4},
        {"row per line, whole", perLine + ";\n" + unlock, 3, 0, 0, 0},
        {"row per line, cut after a line (head -n)", perLine + ",\n", 3, 0, 1, 3},
        {"row per line, cut after a row without its comma", perLine + "\n", 3, 0, 1, 3},
        {"row per line, CR LF, cut after a line", perLineCrLf + ",\r\n", 3, 0, 1, 3},
        {"a row, then the next statement", oneLine + "\n" + oneLine + ";\n", 6, 0, 1, 3},
        {"a row, then a comment", perLine + "\n/*!40000 ALTER TABLE `EPS` ENABLE KEYS */;\n", 3, 0,
         1, 3},
        {"the prefix, then the end", std::string(kEpsPrefix) + "\n", 0, 0, 1, 0},
        {"the prefix in another table's quoted text",
         "INSERT INTO `log` VALUES (1,'" + std::string(kEpsPrefix) + "');\n" + oneLine + ";\n", 3,
         0, 0, 0},
        {"a malformed last row whose line ends the statement",
         perLine + ",\n(4,7,'2017-08-30 10:00:00',0,1,5'5);\n", 3, 1, 0, 0},
        {"a malformed row, then the end of the file", perLine + ",\n(4,7,'open\n", 3, 1, 1, 4},
    };
}

// A statement of the table that ends without its ";" is counted, the rows before it load.
TEST(DumpEndingsTest, AStatementCutShortIsCounted) {
    for (const EndingCase& c : EndingCases()) {
        SCOPED_TRACE(c.What);
        RecordStore store(EpsProfile());
        LoadRecorder recorder(&store);
        const LoadSummary summary = LoadText(EpsProfile(), store, c.Text, recorder);
        EXPECT_EQ(summary.RowsStored, c.Stored);
        EXPECT_EQ(summary.RowsMalformed, c.Malformed);
        EXPECT_EQ(summary.StatementsCutShort, c.CutShort);
        EXPECT_EQ(summary.LastRowBeforeCutShort, c.LastRowBeforeCutShort);
    }
}

// Values are read by position, as before; the rows are counted with the fewest and most values.
TEST(DumpEndingsTest, RowsOfAnotherWidthAreStoredByPositionAndCounted) {
    // Rows of the common form (the fast readers) and with blanks (the full grammar).
    const std::string blanks = "(9, 7, '2017-08-30 10:00:09', 0, 1, 14, 15)";
    const std::string text = std::string(kEpsPrefix) + EpsRow(1) + "," + EpsRow(2, 5) + "," +
                             EpsRow(3, 37) + "," + EpsRow(4) + "," + EpsRow(5, 136) + "," + blanks +
                             ";\n";
    RecordStore store(EpsProfile());
    LoadRecorder recorder(&store);
    const LoadSummary summary = LoadText(EpsProfile(), store, text, recorder);
    ASSERT_EQ(summary.RowsStored, 6);
    EXPECT_EQ(summary.RowsOfOtherWidth, 4);
    EXPECT_EQ(summary.FirstRowOfOtherWidth, 2);
    EXPECT_EQ(summary.FewestValuesOfOtherWidth, 5);
    EXPECT_EQ(summary.MostValuesOfOtherWidth, 136);
    EXPECT_EQ(store.Value(2, 4), 1);
    EXPECT_EQ(store.Value(2, 5), 0) << "a value the row does not reach is 0";
    EXPECT_EQ(store.Value(3, 35), 38) << "the first 36 values of a longer row";
    EXPECT_EQ(store.Value(6, 6), 15);

    // A one-day load counts the rows it stores: those of another day are not taken.
    const std::string otherDay = "(7,7,'2017-08-31 10:00:00',0,1,2)";
    LoadRecorder oneDay(&store);
    const LoadSummary day =
        LoadText(EpsProfile(), store,
                 std::string(kEpsPrefix) + otherDay + "," + EpsRow(1) + "," + EpsRow(2, 6) + ";",
                 oneDay, "2017-08-30");
    EXPECT_EQ(day.RowsStored, 2);
    EXPECT_EQ(day.RowsOfOtherWidth, 1);
    EXPECT_EQ(day.FirstRowOfOtherWidth, 3);
}

// A large statement is read on two threads: a row of another width far into it is counted
// all the same, whether the values go to the store or are left to the row texts.
TEST(DumpEndingsTest, RowsOfAnotherWidthAreCountedInALargeStatement) {
    const TelemetryProfile& profile = HighFreqProfile();
    std::string text = std::string(profile.StatementPrefix) + " ";
    const int rows = 3000;
    for (int id = 1; id <= rows; ++id) {
        const int width = id == 2500 ? 118 : id == 2900 ? 100 : profile.RecordWidth;
        text += (id > 1 ? ",(" : "(") + std::to_string(id) + ",'2017-08-30 10:00:00'";
        for (int i = 2; i < width; ++i) text += "," + std::to_string(i * 3 + id) + ".25";
        text += ")";
    }
    text += ";\n";
    for (const bool fromRowTexts : {false, true}) {
        SCOPED_TRACE(fromRowTexts ? "values left to the row texts" : "values stored");
        RecordStore store(profile);
        LoadRecorder recorder;
        const LoadSummary summary =
            detail::LoadSqlDumpTextWith(profile, store, DumpText::FromString(text), kAllDays,
                                        recorder, {.ValuesReadFromRowTexts = fromRowTexts});
        ASSERT_EQ(summary.RowsStored, rows);
        EXPECT_EQ(summary.RowsOfOtherWidth, 2);
        EXPECT_EQ(summary.FirstRowOfOtherWidth, 2500);
        EXPECT_EQ(summary.FewestValuesOfOtherWidth, 100);
        EXPECT_EQ(summary.MostValuesOfOtherWidth, 118);
    }
}

// A row without values can't be a record: "()" is malformed, and the statement goes on.
TEST(DumpEndingsTest, AnEmptyRowIsMalformed) {
    for (const char* separator : {",", ",\n", ",\r\n"}) {
        for (const char* empty : {"()", "( )", "(\t)"}) {
            SCOPED_TRACE(std::string(empty) + " after \"" + separator + "\"");
            const std::string text = std::string(kEpsPrefix) + EpsRow(1) + separator + empty +
                                     separator + EpsRow(2) + separator + empty + ";\n";
            for (const std::string_view day : {kAllDays, std::string_view("2017-08-30")}) {
                RecordStore store(EpsProfile());
                LoadRecorder recorder(&store);
                const LoadSummary summary = LoadText(EpsProfile(), store, text, recorder, day);
                EXPECT_EQ(summary.RowsRead, 4);
                EXPECT_EQ(summary.RowsStored, 2);
                EXPECT_EQ(summary.RowsMalformed, 2);
                EXPECT_EQ(summary.FirstMalformedRow, 2);
                EXPECT_EQ(summary.StatementsCutShort, 0);
                ASSERT_EQ(recorder.rows.size(), 4u);
                EXPECT_EQ(recorder.rows[1].Fate, RowFate::Malformed);
                EXPECT_EQ(store.Value(2, 0), 2);
            }
        }
    }
}

// The dumps of the cases above, and a few more, as files read in pieces of every small size:
// the same rows reported with the same texts, days and fates, the same records, the same
// counts as the load of the whole text.
TEST(DumpEndingsTest, ALoadInPiecesIsTheLoadOfTheWholeText) {
    std::vector<std::string> dumps;
    for (const EndingCase& c : EndingCases()) dumps.push_back(c.Text);
    dumps.push_back("-- head\n/* a comment */\n" + std::string(kEpsPrefix) + Rows(1, 40, ",") +
                    ";\n" + std::string(kEpsPrefix) + "\r\n" + Rows(41, 60, ",\r\n") + ";\r\n");
    dumps.push_back(std::string(kEpsPrefix) + EpsRow(1) + ",(2,7,'2017-08-30 1',0,1,4," +
                    EpsRow(3) + ",(4,7,'x),(y',5," + EpsRow(5) + ";\n");
    dumps.push_back(std::string(kEpsPrefix) + "\n" + EpsRow(1) + ",\n(2,7,'open\n(3,7,5'5),\n" +
                    EpsRow(4) + ";\n");
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    for (const std::string& dump : dumps) {
        SCOPED_TRACE(dump.substr(0, 60));
        WriteFileBytes(path, dump);
        for (const std::string_view day : {kAllDays, std::string_view("2017-08-30")}) {
            RecordStore wholeStore(EpsProfile());
            LoadRecorder whole(&wholeStore);
            const LoadSummary expected = LoadText(EpsProfile(), wholeStore, dump, whole, day);
            for (const std::size_t pieceBytes : {1, 2, 3, 5, 16, 64, 4096}) {
                SCOPED_TRACE(pieceBytes);
                RecordStore store(EpsProfile());
                LoadRecorder pieces(&store);
                const LoadSummary summary = detail::LoadSqlDumpInPieces(
                    EpsProfile(), store, path, day, pieces, {}, pieceBytes);
                EXPECT_TRUE(summary.FileRead);
                EXPECT_FALSE(summary.FileChanged);
                EXPECT_EQ(summary.Text, nullptr);
                EXPECT_EQ(pieces.events, whole.events);
                ASSERT_EQ(pieces.rows.size(), whole.rows.size());
                for (std::size_t i = 0; i < whole.rows.size(); ++i) {
                    EXPECT_EQ(pieces.rows[i].Text, whole.rows[i].Text) << i;
                    EXPECT_EQ(pieces.rows[i].Day, whole.rows[i].Day) << i;
                    EXPECT_EQ(pieces.rows[i].Fate, whole.rows[i].Fate) << i;
                    EXPECT_EQ(pieces.rows[i].Slot, whole.rows[i].Slot) << i;
                }
                EXPECT_EQ(summary.Statements, expected.Statements);
                EXPECT_EQ(summary.RowsStored, expected.RowsStored);
                EXPECT_EQ(summary.RowsMalformed, expected.RowsMalformed);
                EXPECT_EQ(summary.StatementsCutShort, expected.StatementsCutShort);
                EXPECT_EQ(summary.LastRowBeforeCutShort, expected.LastRowBeforeCutShort);
                ASSERT_EQ(store.RecordCount(), wholeStore.RecordCount());
                for (int slot = 1; slot <= store.RecordCount(); ++slot) {
                    const TelemetryRecord a = store.Record(slot);
                    const TelemetryRecord b = wholeStore.Record(slot);
                    EXPECT_TRUE(std::ranges::equal(a.Values, b.Values)) << "slot " << slot;
                    EXPECT_EQ(a.Timestamp, b.Timestamp);
                }
            }
        }
    }
}

// A second thread writes new dumps over the file (shortened, then written a line at a time, as
// a dump tool does) while it is loaded again and again, whole and in pieces. No load may crash;
// a load not told that the file changed holds the rows of one dump.
TEST(DumpEndingsTest, AFileWrittenAnewWhileItLoadsIsToldOrLoadedWhole) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    // Dump `generation`: its rows' value 5 is the generation.
    const auto dump = [](int generation) {
        std::string text = std::string(kEpsPrefix) + "\n";
        for (int id = 1; id <= 900; ++id) {
            text += "(" + std::to_string(id) + ",7,'2017-08-30 10:00:00',0,1," +
                    std::to_string(generation) + std::string(30, ',') + "1)" +
                    (id < 900 ? ",\n" : ";\n");
        }
        return text;
    };
    WriteFileBytes(path, dump(0));
    std::atomic<bool> done = false;
    std::jthread writer([&] {
        for (int generation = 1; !done.load(); ++generation) {
            const std::string text = dump(generation);
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) continue;
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t line = text.find('\n', at) + 1;
                if (::write(fd, text.data() + at, line - at) < 0) break;
                at = line;
            }
            ::close(fd);
        }
    });
    // At least 120 loads, and more on a busy machine until the writer has caught one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int changed = 0;
    for (int load = 0; load < 120 || (changed == 0 && std::chrono::steady_clock::now() < giveUp);
         ++load) {
        RecordStore store(EpsProfile());
        LoadRecorder recorder;
        const LoadSummary summary = load % 2 == 0
                                        ? LoadSqlDump(EpsProfile(), store, path, kAllDays, recorder)
                                        : detail::LoadSqlDumpInPieces(EpsProfile(), store, path,
                                                                      kAllDays, recorder, {}, 4096);
        ASSERT_TRUE(summary.FileRead);
        if (summary.FileChanged) {
            ++changed;
            continue;
        }
        for (int slot = 2; slot <= store.RecordCount(); ++slot) {
            ASSERT_EQ(store.Value(slot, 5), store.Value(1, 5))
                << "rows of two dumps, slot " << slot;
        }
    }
    done = true;
    EXPECT_GT(changed, 0) << "the writer never caught a load";
}

// The file changes while a load in pieces reads it: the summary says so.
TEST(DumpEndingsTest, ALoadInPiecesTellsOfAChangeMeanwhile) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    WriteFileBytes(path, std::string(kEpsPrefix) + Rows(1, 200, ",\n") + ";\n");

    class Toucher : public LoadRecorder {
      public:
        explicit Toucher(std::string path) : path_(std::move(path)) {}
        void OnRowRead(std::int64_t number, std::string_view text, std::string_view day) override {
            LoadRecorder::OnRowRead(number, text, day);
            if (number == 1) {  // a dump tool appends to the file meanwhile
                const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, "-- more\n", 8), 8);
                ::close(fd);
            }
        }

      private:
        std::string path_;
    } toucher(path);
    RecordStore store(EpsProfile());
    const LoadSummary summary =
        detail::LoadSqlDumpInPieces(EpsProfile(), store, path, kAllDays, toucher, {}, 1024);
    EXPECT_TRUE(summary.FileRead);
    EXPECT_TRUE(summary.FileChanged);
    EXPECT_EQ(summary.RowsStored, 200);
}

}  // namespace
}  // namespace kelvra
