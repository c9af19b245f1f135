// Every statement head a dump tool writes: each loads the same records as the default form, in
// both layouts, whole and in pieces; heads of other tables, in comments and in quoted texts
// load nothing.

#include <gtest/gtest.h>

#include <string>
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

// An EPS row of 36 values.
std::string EpsRow(int id) {
    // Five values come first and the loop adds 31, for indexes 5 to 35. Row 1 has the time
    // 10:00:11 and goes on with 51.5, 61.5 and so on. The seconds are 10 + id, so an id above 49
    // would give an invalid time.
    std::string row =
        "(" + std::to_string(id) + ",7,'2017-08-30 10:00:" + std::to_string(10 + id) + "',0,1";
    // The fraction .5 is exact in binary, so records can be compared with == without rounding
    // trouble.
    for (int i = 5; i < 36; ++i) row += "," + std::to_string(i * 10 + id) + ".5";
    return row + ")";
}

// A column list of `count` names, as --complete-insert writes it (in backticks, "Battery Volt"
// among them) or bare.
std::string Columns(int count, bool quoted = true) {
    std::string list = "(";
    for (int i = 0; i < count; ++i) {
        // A name with a space is valid only inside backticks, so the bare list uses c8 in that
        // place.
        const std::string name = i == 8 && quoted ? "Battery Volt" : "c" + std::to_string(i);
        list += (i > 0 ? ", " : "") + (quoted ? "`" + name + "`" : name);
    }
    return list + ")";
}

// Two statements of rows 1-2 and 3-4 after `head`, on one line each or a row per line, between
// the lines a dump tool writes around them.
std::string Dump(const std::string& head, bool rowPerLine) {
    // Only the white space differs between the layouts: one puts a whole statement on a line, the
    // other starts each row on a line of its own.
    const std::string between = rowPerLine ? ",\n" : ",";
    const std::string open = rowPerLine ? "\n" : " ";
    return "-- MariaDB dump\n/*!40101 SET NAMES utf8mb4 */;\nLOCK TABLES `EPS` WRITE;\n" + head +
           open + EpsRow(1) + between + EpsRow(2) + ";\n" + head + open + EpsRow(3) + between +
           EpsRow(4) + ";\nUNLOCK TABLES;\n";
}

// What one load leaves behind, kept apart from the store and the recorder so that two loads can be
// compared after both are gone.
struct Loaded {
    LoadSummary Summary;
    std::vector<testing::RecordedRow> Rows;
    std::vector<std::vector<double>> Records;
};

// Each call uses a new store and recorder, so nothing carries over from one text to the next. The
// store and the loader must be given the same profile.
Loaded LoadText(const std::string& text) {
    RecordStore store(EpsProfile());
    LoadRecorder recorder;
    Loaded loaded;
    loaded.Summary =
        LoadSqlDumpText(EpsProfile(), store, DumpText::FromString(text), kAllDays, recorder);
    loaded.Rows = recorder.rows;
    // Slots count from 1 to RecordCount() inclusive. The values are copied out because the store
    // ends with this function.
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        const TelemetryRecord record = store.Record(slot);
        loaded.Records.emplace_back(record.Values.begin(), record.Values.end());
    }
    return loaded;
}

TEST(StatementFormsTest, EveryFormLoadsAsTheDefaultOne) {
    // The forms vary the verb, its modifiers, letter case, a database prefix, backticks, VALUE for
    // VALUES, a missing INTO, and a column list with no space on either side.
    const std::vector<std::string> heads = {
        "INSERT IGNORE INTO `EPS` VALUES",
        "REPLACE INTO `EPS` VALUES",
        "INSERT INTO EPS VALUES",
        "INSERT INTO `EPS` " + Columns(36) + " VALUES",
        "INSERT IGNORE INTO EPS " + Columns(36, false) + " VALUES",
        "REPLACE INTO EPS " + Columns(36, false) + " VALUES",
        "insert into `EPS` values",
        "Insert Ignore Into EPS Value",
        "INSERT LOW_PRIORITY IGNORE INTO `gs`.`EPS` VALUES",
        "INSERT DELAYED INTO gs.EPS VALUES",
        "REPLACE LOW_PRIORITY INTO `gs`.EPS VALUES",
        "INSERT HIGH_PRIORITY EPS VALUES",
        "  \tINSERT INTO `EPS`" + Columns(36) + "VALUES",
    };
    for (const bool rowPerLine : {false, true}) {
        const Loaded expected = LoadText(Dump("INSERT INTO `EPS` VALUES", rowPerLine));
        // Guards the comparisons below: if the default form loaded nothing, a head that also loads
        // nothing would pass as equal.
        ASSERT_EQ(expected.Summary.RowsStored, 4);
        for (const std::string& head : heads) {
            SCOPED_TRACE(head + (rowPerLine ? ", a row per line" : ", one line"));
            const Loaded loaded = LoadText(Dump(head, rowPerLine));
            EXPECT_EQ(loaded.Summary.Statements, 2);
            EXPECT_EQ(loaded.Summary.StatementsCutShort, 0);
            // The lists hold 36 names, as many as a row has values, so they must not be counted
            // even though the names are made up.
            EXPECT_EQ(loaded.Summary.StatementsNamingOtherColumns, 0);
            EXPECT_EQ(loaded.Records, expected.Records);
            // Stops the test on a mismatch, since the loop below indexes both lists by the same i.
            ASSERT_EQ(loaded.Rows.size(), expected.Rows.size());
            for (std::size_t i = 0; i < loaded.Rows.size(); ++i) {
                EXPECT_EQ(loaded.Rows[i].Text, expected.Rows[i].Text);
                EXPECT_EQ(loaded.Rows[i].Day, expected.Rows[i].Day);
            }
        }
    }
}

TEST(StatementFormsTest, OtherTablesCommentsAndQuotedTextsAreNoStatements) {
    // Near misses, each wrong in one way: a longer table name, `eps` in the wrong case although
    // keywords may be in any case, EPS as a database instead of a table, SET instead of VALUES, a
    // missing space, or a valid head inside a comment or a quoted text. One of the quoted heads
    // starts its own row's line, so looking at line starts alone is not enough.
    const std::vector<std::string> texts = {
        "INSERT INTO EPS_old VALUES " + EpsRow(1) + ";\n",
        "INSERT INTO EPS2 VALUES " + EpsRow(1) + ";\n",
        "INSERT INTO `EPS_old` VALUES " + EpsRow(1) + ";\n",
        "INSERT INTO `eps` VALUES " + EpsRow(1) + ";\n",
        "INSERT INTO `EPS`.`log` VALUES " + EpsRow(1) + ";\n",
        "-- INSERT IGNORE INTO EPS VALUES " + EpsRow(1) + ";\n",
        "/* REPLACE INTO EPS VALUES " + EpsRow(1) + "; */\n",
        "/*\nINSERT IGNORE INTO EPS VALUES " + EpsRow(1) + ";\n*/\n",
        "INSERT INTO `log` VALUES (1,'x'),\n('REPLACE INTO EPS VALUES " + EpsRow(1) + "');\n",
        "INSERT INTO `log` VALUES (1,'INSERT IGNORE INTO EPS VALUES " + EpsRow(1) + "');\n",
        "INSERT INTO `EPS` SET `Sys_ID` = 1;\n",
        "INSERTINTO EPS VALUES " + EpsRow(1) + ";\n",
        "INSERT INTO EPS VALUESX " + EpsRow(1) + ";\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Loaded loaded = LoadText(text);
        EXPECT_EQ(loaded.Summary.Statements, 0);
        EXPECT_EQ(loaded.Summary.RowsRead, 0);
    }
    // After a block comment, a statement at a line's start is one again.
    const Loaded after =
        LoadText("/*\nINSERT IGNORE INTO EPS VALUES (9);\n*/\nINSERT IGNORE INTO EPS VALUES " +
                 EpsRow(1) + ";\n");
    // One and not two: the head inside the comment is not counted, and the comment's end does not
    // hide the one after it.
    EXPECT_EQ(after.Summary.Statements, 1);
    EXPECT_EQ(after.Summary.RowsStored, 1);
}

// A column list of another width is said once, and its values are read by position.
TEST(StatementFormsTest, AColumnListOfAnotherWidthIsCounted) {
    const Loaded loaded =
        LoadText("INSERT INTO `EPS` " + Columns(37) + " VALUES " + EpsRow(1) +
                 ";\nINSERT INTO `EPS` " + Columns(35) + " VALUES " + EpsRow(2) +
                 ";\nINSERT INTO `EPS` " + Columns(36) + " VALUES " + EpsRow(3) + ";\n");
    // Each row has 36 values whatever its column list says, so the lists of 37 and 35 names do not
    // cost a row.
    EXPECT_EQ(loaded.Summary.RowsStored, 3);
    EXPECT_EQ(loaded.Summary.StatementsNamingOtherColumns, 2);
    // Still 37, from the first statement, although the second named 35 columns.
    EXPECT_EQ(loaded.Summary.OtherColumnsNamed, 37);
}

// Large statements in every form are shared between two threads, which go on from one
// statement into the next: the same records as one thread reads, the statements counted.
TEST(StatementFormsTest, LargeStatementsOfEveryFormLoadOnTwoThreadsAlike) {
    const TelemetryProfile& profile = HighFreqProfile();
    std::string columns = "(";
    for (int i = 0; i < profile.RecordWidth; ++i)
        columns += (i ? ", `f" : "`f") + std::to_string(i) + "`";
    columns += ")";
    // The plain literals are wrapped in std::string because a braced list in a range-for needs a
    // single element type.
    for (const std::string& head : {std::string("INSERT INTO `HighFreq` VALUES"),
                                    "INSERT INTO `HighFreq` " + columns + " VALUES",
                                    std::string("REPLACE INTO HighFreq VALUES")}) {
        SCOPED_TRACE(head.substr(0, 40));
        std::string text;
        const int rows = 3000;
        for (int id = 1; id <= rows; ++id) {
            // A statement opens at ids 1, 201, 401 and so on and closes at multiples of 200, so
            // 3000 rows make the 15 statements expected below.
            text += id % 200 == 1 ? head + " (" : ",(";
            text += std::to_string(id) + ",'2017-08-30 10:00:00'";
            for (int i = 2; i < profile.RecordWidth; ++i) {
                text += "," + std::to_string(i * 7 + id) + ".25";
            }
            text += id % 200 == 0 || id == rows ? ");\n" : ")";
        }
        RecordStore store(profile);
        LoadRecorder recorder;
        const LoadSummary summary =
            LoadSqlDumpText(profile, store, DumpText::FromString(text), kAllDays, recorder);
        EXPECT_EQ(summary.Statements, 15);
        ASSERT_EQ(summary.RowsStored, rows);
        EXPECT_EQ(summary.StatementsNamingOtherColumns, 0);
        for (int slot = 1; slot <= rows; ++slot) {
            // Ids rise from 1 in the text, so a slot equal to its id shows that the rows kept
            // their order even when split between threads.
            ASSERT_EQ(store.Value(slot, 0), slot);
            // For slot 1 this is 812 + 1 + 0.25 = 813.25, exact in binary. Using ASSERT ends the
            // test at the first wrong row instead of reporting thousands.
            ASSERT_EQ(store.Value(slot, 116), 116 * 7 + slot + 0.25);
        }
    }
}

// The file in pieces of every small size: a head cut by a piece's end is found in the next.
TEST(StatementFormsTest, HeadsCutByAPieceEndAreFound) {
    ScopedTempFolder folder;
    const std::string path = folder.File("dump.sql");
    for (const std::string head : {"INSERT IGNORE INTO `gs`.`EPS` " + Columns(36) + " VALUES",
                                   std::string("REPLACE INTO EPS VALUE")}) {
        for (const bool rowPerLine : {false, true}) {
            const std::string dump = Dump(head, rowPerLine);
            const Loaded expected = LoadText(dump);
            ASSERT_EQ(expected.Summary.RowsStored, 4);
            WriteFileBytes(path, dump);
            // A size of 1 puts a cut between each two bytes of the head. A row is about 212 bytes,
            // so the sizes up to 40 cut through rows as well.
            for (const std::size_t pieceBytes : {1, 2, 3, 7, 40, 1000}) {
                SCOPED_TRACE(std::to_string(pieceBytes) + " " + head.substr(0, 20));
                RecordStore store(EpsProfile());
                LoadRecorder recorder;
                const LoadSummary summary = detail::LoadSqlDumpInPieces(
                    EpsProfile(), store, path, kAllDays, recorder, {}, pieceBytes);
                EXPECT_EQ(summary.Statements, 2);
                EXPECT_EQ(summary.RowsStored, 4);
                EXPECT_EQ(summary.StatementsCutShort, 0);
                ASSERT_EQ(recorder.rows.size(), 4u);
                // The last row is compared because an error in joining pieces earlier in the file
                // would tend to shift or damage what follows.
                EXPECT_EQ(recorder.rows[3].Text, expected.Rows[3].Text);
            }
        }
    }
}

}  // namespace
}  // namespace kelvra
