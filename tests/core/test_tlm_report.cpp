/*
 * Tests the text report of one telemetry record, from the inside out: first the padding of a
 * single piece, then whole lines, then the file on disk. The file tests build their expected lines
 * with TlmPairLine and TlmSingleLine, so they rely on the line tests, which spell out the layout
 * by hand. Each file test passes an input path and reads the report back from the same folder,
 * where it takes the input's name with the ending .tlm. The input file itself is never created,
 * since only its path matters.
 */
#include "kelvra/tlm_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTempFolder;
using testing::WriteFileBytes;

// A final CR LF adds no empty line: "a\r\n" gives just "a". Text after the last CR LF gets a
// marker, so a missing line ending fails the comparison, and a bare LF stays visible inside its
// line.
std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string Spaces(std::size_t count) {
    return std::string(count, ' ');
}

// ---------------------------------------------------------------------------------------------
// PadRight

struct PadCase {
    std::string Text;
    // A minimum in characters. Zero and negative widths add nothing.
    int Width;
    std::string Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PadCase. Failures then show readable text.
void PrintTo(const PadCase& c, std::ostream* out) {
    *out << '"' << c.Text << "\" to " << c.Width << " -> \"" << c.Expected << '"';
}

class PadRightTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadRightTest, FillsWithSpacesAndNeverCuts) {
    const PadCase& c = GetParam();
    EXPECT_EQ(PadRight(c.Text, c.Width), c.Expected);
}

// The last two cases hold five characters in seven bytes. Width 5 must add nothing and width 7 two
// spaces, where a byte count would add none. The literals are split after an escape because a
// following "C" or "e" is a hex digit and would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadRightTest,
    ::testing::Values(PadCase{"abc", 5, "abc  "}, PadCase{"abcdef", 5, "abcdef"},
                      PadCase{"abcde", 5, "abcde"}, PadCase{"", 8, "        "},
                      PadCase{"abc", 0, "abc"}, PadCase{"abc", -4, "abc"}, PadCase{"", 0, ""},
                      PadCase{" a ", 4, " a  "},
                      // Characters, not bytes: "°C" is three bytes and two characters.
                      PadCase{"\xC2\xB0"
                              "C",
                              4,
                              "\xC2\xB0"
                              "C  "},
                      PadCase{"Gr\xC3\xBC\xC3\x9F"
                              "e",
                              5,
                              "Gr\xC3\xBC\xC3\x9F"
                              "e"},
                      PadCase{"Gr\xC3\xBC\xC3\x9F"
                              "e",
                              7,
                              "Gr\xC3\xBC\xC3\x9F"
                              "e  "}));

// ---------------------------------------------------------------------------------------------
// Lines

std::vector<std::string> EmptyValues(const TelemetryProfile& profile) {
    // One text per named field: HighFreq's extra value at the end of a record gets none.
    return std::vector<std::string>(static_cast<std::size_t>(profile.FieldCount));
}

// The widths are 32 for the name, 10 for the value and 10 for the unit, then 4 for the separator,
// then 32, 10 and 8. The left half is 52 wide and the right half 50, which makes 106. The right
// unit column is the narrower one.
TEST(TlmLineTest, PairLineLaysOutSevenPiecesAt106Columns) {
    std::vector<std::string> values = EmptyValues(EpsProfile());
    values[8] = "7421.00";
    values[9] = "-12.50";
    const std::string line = TlmPairLine(EpsProfile(), values, 8);

    const std::string expected = "Battery Volt" + Spaces(20) + "7421.00   " + "mV" + Spaces(8) +
                                 " |  " + "In Curr 1" + Spaces(23) + "-12.50    " + "mA" +
                                 Spaces(6);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.size(), 106u);
    EXPECT_EQ(line.find(" |  "), 52u) << "the separator starts at column 53";
}

TEST(TlmLineTest, EmptyValueTextsGiveBlankColumns) {
    const std::string line = TlmPairLine(EpsProfile(), EmptyValues(EpsProfile()), 0);
    EXPECT_EQ(line, "Sys_ID" + Spaces(26) + Spaces(10) + Spaces(10) + " |  " + "RT_Packet_ID" +
                        Spaces(20) + Spaces(10) + Spaces(8));
}

// The line must check the field index against the length of the list: here fields 34 and 35 are
// asked for and the list is empty.
TEST(TlmLineTest, MissingValueTextsCountAsEmpty) {
    const std::vector<std::string> none;
    EXPECT_EQ(TlmPairLine(EpsProfile(), none, 34),
              TlmPairLine(EpsProfile(), EmptyValues(EpsProfile()), 34));
}

// A text wider than its column is neither cut nor made up for later. Two characters too many move
// the unit from offset 42 to 44 and the separator from 52 to 54, and the line grows from 106 to
// 108. The next line is laid out afresh.
TEST(TlmLineTest, AWideValuePushesTheRestOfItsLineOnly) {
    std::vector<std::string> values = EmptyValues(EpsProfile());
    values[28] = "123456789.00";  // 12 characters, two past the column
    values[30] = "1.00";
    const std::string wide = TlmPairLine(EpsProfile(), values, 28);
    const std::string next = TlmPairLine(EpsProfile(), values, 30);

    EXPECT_EQ(wide.size(), 108u);
    EXPECT_EQ(wide.find("123456789.00"), 32u);
    // Offsets count from 0, while the message counts columns from 1.
    EXPECT_EQ(wide.find("C "), 44u) << "the unit moves from column 43 to 45";
    EXPECT_EQ(wide.find(" |  "), 54u);
    EXPECT_EQ(next.size(), 106u);
    EXPECT_EQ(next.find(" |  "), 52u);
}

TEST(TlmLineTest, LongNameIsWrittenWhole) {
    std::vector<std::string> values = EmptyValues(AdcsProfile());
    // No profile name is past 32 characters, so this takes a made-up profile.
    TelemetryProfile profile = AdcsProfile();
    const std::string longName(40, 'n');
    // Changes profile, a copy; AdcsProfile() hands out one object that the other tests share. The
    // name is 8 past its column of 32, hence 106 + 8 = 114.
    profile.FieldNames[0] = longName;
    const std::string line = TlmPairLine(profile, values, 0);
    EXPECT_TRUE(line.starts_with(longName + Spaces(10)));
    EXPECT_EQ(line.size(), 114u);
}

// The same columns as the left half of a pair line: 32 + 10 + 10, with no separator after them.
// Field 25 shows that the function takes fields other than the last.
TEST(TlmLineTest, SingleLineHasNameValueAndUnit) {
    std::vector<std::string> values = EmptyValues(AdcsProfile());
    values[56] = "-3.25";
    EXPECT_EQ(TlmSingleLine(AdcsProfile(), values, 56),
              "actuation_PWM_3" + Spaces(17) + "-3.25" + Spaces(5) + Spaces(10));
    values[25] = "21.50";
    EXPECT_EQ(TlmSingleLine(AdcsProfile(), values, 25),
              "Gyro_Temp" + Spaces(23) + "21.50" + Spaces(5) + "C" + Spaces(9));
}

// ---------------------------------------------------------------------------------------------
// The report file

class TlmReportTest : public ::testing::Test {
  protected:
    // Each value carries its own field number, so a value printed beside the wrong name is
    // noticed: field 56 must show "56.00".
    static std::vector<std::string> NumberedValues(const TelemetryProfile& profile) {
        std::vector<std::string> values;
        for (int field = 0; field < profile.FieldCount; ++field) {
            values.push_back(std::to_string(field) + ".00");
        }
        return values;
    }

    // GoogleTest builds a new fixture for each test, so tests don't share this object.
    ScopedTempFolder folder_;
};

TEST_F(TlmReportTest, EpsReportHasBannerRuleBlankAndEighteenPairs) {
    const std::vector<std::string> values = NumberedValues(EpsProfile());
    const std::string output = folder_.File("eps.tlm");
    EXPECT_EQ(
        WriteTlmReport(EpsProfile(), values, "2024-05-20 00:23:00 UTC", folder_.File("eps.sql")),
        output + " has been written");

    const std::string text = ReadFileBytes(output);
    EXPECT_TRUE(text.ends_with("\r\n"));
    const std::vector<std::string> lines = SplitCrLfLines(text);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Kelvra Telemetry Decoder - TLM snapshot report - 2024-05-20 00:23:00 UTC");
    // The rule has a fixed length and doesn't follow the banner, which is 72 characters long here.
    EXPECT_EQ(lines[1], std::string(51, '='));
    EXPECT_EQ(lines[2], "");
    for (int pair = 0; pair < 18; ++pair) {
        EXPECT_EQ(lines[3 + pair], TlmPairLine(EpsProfile(), values, 2 * pair));
        EXPECT_EQ(lines[3 + pair].size(), 106u);
    }
    EXPECT_TRUE(lines.back().starts_with("Batt Mode"));
    EXPECT_NE(lines.back().find("PPT mode"), std::string::npos);
}

// With 57 fields, 28 pairs cover 0 to 55 and field 56 is left over. Pairing it as well would ask
// for a field 57 that doesn't exist.
TEST_F(TlmReportTest, AdcsLoneLastFieldGetsALineOfItsOwn) {
    const std::vector<std::string> values = NumberedValues(AdcsProfile());
    WriteTlmReport(AdcsProfile(), values, "", folder_.File("adcs.sql"));
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(folder_.File("adcs.tlm")));
    ASSERT_EQ(lines.size(), 3u + 28u + 1u);
    EXPECT_EQ(lines[30], TlmPairLine(AdcsProfile(), values, 54));
    EXPECT_EQ(lines[31], TlmSingleLine(AdcsProfile(), values, 56));
    EXPECT_TRUE(lines[31].starts_with("actuation_PWM_3"));
    EXPECT_NE(lines[31].find("56.00"), std::string::npos);
}

TEST_F(TlmReportTest, HighFreqReportHasFiftyEightPairsAndBlankUnits) {
    const std::vector<std::string> values = NumberedValues(HighFreqProfile());
    WriteTlmReport(HighFreqProfile(), values, "", folder_.File("highfreq.sql"));
    const std::vector<std::string> lines =
        SplitCrLfLines(ReadFileBytes(folder_.File("highfreq.tlm")));
    ASSERT_EQ(lines.size(), 3u + 58u);
    EXPECT_EQ(lines.back(), TlmPairLine(HighFreqProfile(), values, 114));
    // Offset 42 is 32 + 10, the start of the left unit column.
    EXPECT_EQ(lines.back().substr(42, 10), Spaces(10));
}

TEST_F(TlmReportTest, EmptyValuePanelStillWritesNamesAndUnits) {
    WriteTlmReport(EpsProfile(), {}, "", folder_.File("eps.sql"));
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(folder_.File("eps.tlm")));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Kelvra Telemetry Decoder - TLM snapshot report") << "no time, no dash";
    // Fields 8 and 9: "Battery Volt" in mV and "In Curr 1" in mA, values blank.
    EXPECT_EQ(lines[3 + 4], "Battery Volt" + Spaces(20) + Spaces(10) + "mV" + Spaces(8) + " |  " +
                                "In Curr 1" + Spaces(23) + Spaces(10) + "mA" + Spaces(6));
}

// A second run must replace the file, not append to it: the line count stays at 21. The folder
// listing also proves that no helper or backup file stays behind.
TEST_F(TlmReportTest, ASecondReportReplacesTheFirst) {
    const std::string input = folder_.File("eps.sql");
    WriteTlmReport(EpsProfile(), NumberedValues(EpsProfile()), "", input);
    WriteTlmReport(EpsProfile(), {}, "", input);
    const std::string text = ReadFileBytes(folder_.File("eps.tlm"));
    // The first report holds this text in several places, such as "0.00" and "10.00", so finding
    // none means its values are gone.
    EXPECT_EQ(text.find("0.00"), std::string::npos);
    EXPECT_EQ(SplitCrLfLines(text).size(), 21u);
    EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"eps.tlm"}));
}

TEST_F(TlmReportTest, EmptyInputPathWritesNothing) {
    EXPECT_EQ(WriteTlmReport(EpsProfile(), {}, "", ""), "no input file");
    // This is the name a report would get in the working directory if the ending were simply added
    // to nothing.
    EXPECT_FALSE(std::filesystem::exists(".tlm"));
}

// Everything from the first dot of the file name on is dropped, not just the last ending. The dot
// in the folder's name must be left alone, or the report would land elsewhere.
TEST_F(TlmReportTest, ReportIsNamedAfterTheFileNotTheFolder) {
    std::filesystem::create_directory(folder_.Path() / "tlm.2017");
    const std::string output = folder_.File("tlm.2017/adcs.tlm");
    EXPECT_EQ(WriteTlmReport(AdcsProfile(), {}, "", folder_.File("tlm.2017/adcs.2017-08-30.sql")),
              output + " has been written");
    EXPECT_TRUE(std::filesystem::is_regular_file(output));
}

TEST_F(TlmReportTest, UnwritableFolderIsReportedAndOldFileKept) {
    // With a plain file where the path needs a folder, the system's own error text has to reach
    // the status.
    WriteFileBytes(folder_.File("plain"), "not a folder");
    EXPECT_EQ(WriteTlmReport(EpsProfile(), {}, "", folder_.File("plain/eps.sql")),
              folder_.File("plain/eps.tlm") + " could not be written: Not a directory");

    // A folder with something in it takes the report's name, so no file can replace it. Only the
    // start of the status is compared, because the system's reason can differ with the step that
    // fails.
    std::filesystem::create_directories(folder_.Path() / "eps.tlm" / "inside");
    const std::string status = WriteTlmReport(EpsProfile(), {}, "", folder_.File("eps.sql"));
    EXPECT_TRUE(status.starts_with(folder_.File("eps.tlm") + " could not be written: ")) << status;
    EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() / "eps.tlm" / "inside"));
}

}  // namespace
}  // namespace kelvra
