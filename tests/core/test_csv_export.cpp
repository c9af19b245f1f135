#include "kelvra/csv_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "export/csv_writer.h"
#include "kelvra/export_path.h"
#include "kelvra/text_file_writer.h"
#include "scoped_temp_folder.h"
#include "store/record_window.h"

namespace kelvra {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTempFolder;
using testing::WriteFileBytes;

constexpr double kInf = std::numeric_limits<double>::infinity();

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

std::string HeaderOf(const TelemetryProfile& profile) {
    std::string header;
    for (const std::string_view name : profile.FieldNames) {
        header.append(name);
        header.push_back(';');
    }
    return header;
}

// ---------------------------------------------------------------------------------------------
// The number text

struct NumberCase {
    double Value;
    const char* Separator;
    std::string Expected;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.Value << " with '" << c.Separator << "' -> " << c.Expected;
}

class CsvNumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CsvNumberTextTest, WritesTheGeneralForm) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(CsvNumberText(c.Value, c.Separator), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvNumberTextTest,
    ::testing::Values(NumberCase{0.5, ".", "0.5"}, NumberCase{0.5, ",", "0,5"},
                      NumberCase{3.25, ",", "3,25"}, NumberCase{1000000, ".", "1000000"},
                      NumberCase{-2, ",", "-2"}, NumberCase{-1.5, ".", "-1.5"},
                      NumberCase{0, ".", "0"}, NumberCase{-0.0, ".", "0"},
                      NumberCase{1.0 / 3, ".", "0.333333333333333"},
                      NumberCase{2.0 / 3, ",", "0,666666666666667"},
                      NumberCase{123456.7890123456, ".", "123456.789012346"},
                      NumberCase{123456789012345, ".", "123456789012345"},
                      NumberCase{999999999999999, ".", "999999999999999"},
                      NumberCase{1e15, ".", "1E+15"}, NumberCase{-1e15, ".", "-1E+15"},
                      NumberCase{999999999999999.9, ".", "1E+15"},
                      NumberCase{1234567890123456, ".", "1.23456789012346E+15"},
                      NumberCase{1.23456789012346e20, ",", "1,23456789012346E+20"},
                      NumberCase{1e100, ".", "1E+100"}, NumberCase{0.0001, ".", "0.0001"},
                      NumberCase{0.00012345, ",", "0,00012345"}, NumberCase{0.00001, ".", "1E-05"},
                      NumberCase{-1.5e-7, ",", "-1,5E-07"}, NumberCase{1e-300, ".", "1E-300"},
                      // The smallest subnormal, whose shortest text has a single digit.
                      NumberCase{5e-324, ".", "4.94065645841247E-324"},
                      // A separator longer than any locale's takes another road through the code.
                      NumberCase{-1.5e-7, "<decimal separator>", "-1<decimal separator>5E-07"},
                      NumberCase{2.25, "<decimal separator>", "2<decimal separator>25"},
                      NumberCase{kInf, ".", "inf"}, NumberCase{-kInf, ",", "-inf"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), ".", "nan"},
                      NumberCase{-std::numeric_limits<double>::quiet_NaN(), ".", "nan"}));

std::string PrintfGeneral15(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return buffer;
}

// The number text is modelled on "%.15G"; the test runs in the "C" locale, where printf
// writes ".", so the two must agree on every finite value.
TEST(CsvNumberTextModelTest, AgreesWithPrintfOnManyValues) {
    ASSERT_EQ(PrintfGeneral15(1.5), "1.5") << "the test needs the C locale";
    std::mt19937_64 random(20170830);
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i) {
        // Any bit pattern: every exponent, subnormals included.
        double value;
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    std::uniform_int_distribution<std::int64_t> mantissa(-99999999, 99999999);
    std::uniform_int_distribution<int> exponent(-12, 20);
    for (int i = 0; i < 200000; ++i) {
        // Short decimals like those of a dump, at every scale around the form's change-overs.
        values.push_back(static_cast<double>(mantissa(random)) * std::pow(10.0, exponent(random)));
        // The same kind of decimal as read from text, so the nearest double to it.
        const std::string text =
            std::to_string(mantissa(random)) + "e" + std::to_string(exponent(random) - 8);
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100000; ++i) {
        // Doubles whose shortest text has 16 or 17 digits, as a column of computed values
        // holds (sums of short decimals), and those nearly halfway between two 15-digit texts
        // (a 16th digit of 5).
        values.push_back(static_cast<double>(mantissa(random)) / 100 + 0.01);
        std::string text = "0.";
        for (int d = 0; d < 15; ++d) text.push_back(static_cast<char>('0' + digit(random)));
        text.push_back('5');
        text.push_back('e');
        text += std::to_string(exponent(random) - 6);
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    for (int power = -310; power <= 308; ++power) {
        const double ten = std::pow(10.0, power);
        values.insert(values.end(), {ten, std::nextafter(ten, 0.0), std::nextafter(ten, kInf)});
    }

    int mismatches = 0;
    for (const double value : values) {
        if (value == 0) continue;  // printf writes "-0" for negative zero; the export writes 0
        const std::string expected = PrintfGeneral15(value);
        const std::string actual = CsvNumberText(value, ".");
        if (actual != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "value " << PrintfGeneral15(value) << " (" << std::hexfloat << value
                          << "): got " << actual << ", printf " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// ---------------------------------------------------------------------------------------------
// The export file

class CsvExportTest : public ::testing::Test {
  protected:
    // EPS records 1..3: value j of slot s is 100 * s + j, with a few values of other forms.
    static void FillEps(RecordStore& store, int slots) {
        for (int slot = 1; slot <= slots; ++slot) {
            auto values = store.MutableValues(slot);
            for (std::size_t j = 0; j < values.size(); ++j) {
                values[j] = 100.0 * slot + static_cast<double>(j);
            }
            store.SetTimestamp(slot, "2017-08-30 12:00:0" + std::to_string(slot) + " UTC");
        }
    }

    // Value 2, the date column, holds the record's date and time.
    static std::string EpsRow(int slot) {
        std::string row;
        for (int j = 0; j < 36; ++j) {
            row += (j == 2 ? "2017-08-30 12:00:0" + std::to_string(slot)
                           : std::to_string(100 * slot + j)) +
                   ";";
        }
        return row;
    }

    ScopedTempFolder folder_;
};

TEST_F(CsvExportTest, WritesHeaderAndOneLinePerRecordEndingInSemicolonAndCrLf) {
    RecordStore store(EpsProfile());
    FillEps(store, 3);
    const std::string input = folder_.File("eps.sql");
    const std::string output = folder_.File("eps.csv");

    EXPECT_EQ(WriteCsvExport(EpsProfile(), store, 3, input, "."), output + " has been written");

    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(output));
    const std::vector<std::string> expected{HeaderOf(EpsProfile()), EpsRow(1), EpsRow(2),
                                            EpsRow(3)};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(lines.at(0).starts_with("Sys_ID;RT_Packet_ID;DATE;user;OBC;vboost_PV1;"));
    EXPECT_TRUE(lines.at(0).ends_with(";Boot Cause;Batt Mode;PPT mode;"));
}

TEST_F(CsvExportTest, WritesTheDateWithoutUtcAndNoQuotes) {
    RecordStore store(EpsProfile());
    FillEps(store, 1);
    WriteCsvExport(EpsProfile(), store, 1, folder_.File("eps.sql"), ".");
    const std::string text = ReadFileBytes(folder_.File("eps.csv"));
    EXPECT_EQ(text.find("UTC"), std::string::npos);
    EXPECT_EQ(text.find('"'), std::string::npos);
}

TEST_F(CsvExportTest, HighFreqRowsHoldOneValueMoreThanTheHeaderHasNames) {
    RecordStore store(HighFreqProfile());
    store.MutableValues(1)[116] = 42.5;
    WriteCsvExport(HighFreqProfile(), store, 1, folder_.File("highfreq.sql"), ",");

    const std::vector<std::string> lines =
        SplitCrLfLines(ReadFileBytes(folder_.File("highfreq.csv")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 116);
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ';'), 117);
    EXPECT_TRUE(lines[1].ends_with(";0;42,5;"));
}

TEST_F(CsvExportTest, UsesTheGivenDecimalSeparator) {
    RecordStore store(AdcsProfile());
    auto values = store.MutableValues(1);
    values[7] = 0.5;
    values[8] = -3.25;
    values[9] = 1000000;
    store.SetTimestamp(1, "2017-08-30 12:34:56 UTC");
    WriteCsvExport(AdcsProfile(), store, 1, folder_.File("adcs.sql"), ",");
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(folder_.File("adcs.csv")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("0;0;2017-08-30 12:34:56;0;0;0;0;0,5;-3,25;1000000;0;"))
        << lines[1];
}

// The date column holds the record's date and time as the dump wrote it, in every profile's
// column: a file without them would hold no time at all.
TEST_F(CsvExportTest, DateColumnHoldsTheDumpsDateAndTimeNotZero) {
    for (const TelemetryProfile* profile : {&HighFreqProfile(), &AdcsProfile(), &EpsProfile()}) {
        SCOPED_TRACE(std::string(profile->TableName));
        RecordStore store(*profile);
        const struct {
            std::string Timestamp;
            std::string Expected;
        } cases[] = {
            {"2017-08-30 12:34:56 UTC", "2017-08-30 12:34:56"},
            {"2017-08' UTC", "2017-08'"},          // a shorter date piece gives what it held
            {" UTC", ""},                          // an empty date piece
            {"", ""},                              // a row without a date piece
            {"2017;08\r30\n UTC", "2017?08?30?"},  // nothing may end the field or the line
        };
        int slot = 0;
        for (const auto& c : cases) {
            ++slot;
            store.SetTimestamp(slot, c.Timestamp);
            store.MutableValues(slot)[static_cast<std::size_t>(profile->DateColumn)] = 7;
            store.MutableValues(slot)[static_cast<std::size_t>(profile->DateColumn) + 1] = 0.5;
        }
        const std::string input = folder_.File("dump.sql");
        WriteCsvExport(*profile, store, slot, input, ",");
        const std::vector<std::string> lines =
            SplitCrLfLines(ReadFileBytes(folder_.File("dump.csv")));
        ASSERT_EQ(lines.size(), std::size(cases) + 1);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            std::string expected;
            for (int j = 0; j < profile->RecordWidth; ++j) {
                expected += j == profile->DateColumn       ? cases[i].Expected
                            : j == profile->DateColumn + 1 ? std::string("0,5")
                                                           : std::string("0");
                expected += ';';
            }
            EXPECT_EQ(lines[i + 1], expected);
        }
    }
}

// Many records are formatted on two threads: every line must still come once, in store order,
// and read exactly as the number texts of its values.
TEST_F(CsvExportTest, ManyRecordsComeOutInStoreOrderExactly) {
    RecordStore store(HighFreqProfile());
    const int count = 5001;  // odd: the halves differ in size
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> kind(0, 5);
    std::vector<std::string> expected{HeaderOf(HighFreqProfile())};
    for (int slot = 1; slot <= count; ++slot) {
        store.SetTimestamp(slot, "2017-08-30 00:00:00 UTC");
        std::string line;
        auto values = store.MutableValues(slot);
        for (std::size_t j = 0; j < values.size(); ++j) {
            const double whole = static_cast<double>(slot) * 1000 + static_cast<double>(j);
            const double value = std::array<double, 6>{
                whole, -whole, whole / 8, whole / 3, whole * 1e12, whole * 1e-9}[kind(random)];
            values[j] = value;
            line += (j == 1 ? std::string("2017-08-30 00:00:00") : CsvNumberText(value, ",")) + ";";
        }
        expected.push_back(line);
    }
    WriteCsvExport(HighFreqProfile(), store, count, folder_.File("highfreq.sql"), ",");
    const std::vector<std::string> lines =
        SplitCrLfLines(ReadFileBytes(folder_.File("highfreq.csv")));
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
}

TEST_F(CsvExportTest, ZeroRecordsGiveTheHeaderAlone) {
    RecordStore store(EpsProfile());
    FillEps(store, 3);
    const std::string output = folder_.File("eps.csv");
    EXPECT_EQ(WriteCsvExport(EpsProfile(), store, 0, folder_.File("eps.sql"), "."),
              output + " has been written");
    EXPECT_EQ(ReadFileBytes(output), HeaderOf(EpsProfile()) + "\r\n");
}

TEST_F(CsvExportTest, WritesOnlyRecordsOneToTheCount) {
    RecordStore store(EpsProfile());
    FillEps(store, 5);  // slots 4 and 5 hold an earlier file's records
    WriteCsvExport(EpsProfile(), store, 3, folder_.File("eps.sql"), ".");
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(folder_.File("eps.csv")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), EpsRow(3));
}

TEST_F(CsvExportTest, CountBeyondTheStoreStopsAtItsLastSlot) {
    RecordStore store(EpsProfile());
    FillEps(store, 1);
    WriteCsvExport(EpsProfile(), store, 5000, folder_.File("eps.sql"), ".");
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(folder_.File("eps.csv")));
    EXPECT_EQ(lines.size(), 1u + 1000u);
}

TEST_F(CsvExportTest, ASecondExportReplacesTheFirst) {
    RecordStore store(EpsProfile());
    FillEps(store, 3);
    const std::string input = folder_.File("eps.sql");
    WriteCsvExport(EpsProfile(), store, 3, input, ".");
    WriteCsvExport(EpsProfile(), store, 1, input, ".");
    EXPECT_EQ(ReadFileBytes(folder_.File("eps.csv")),
              HeaderOf(EpsProfile()) + "\r\n" + EpsRow(1) + "\r\n");
    EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"eps.csv"})) << "no temporary file left";
}

TEST_F(CsvExportTest, EmptyInputPathWritesNothing) {
    RecordStore store(EpsProfile());
    EXPECT_EQ(WriteCsvExport(EpsProfile(), store, 0, "", "."), "no input file");
    EXPECT_FALSE(std::filesystem::exists(".csv"));
}

// A dotted folder keeps the export in that folder.
TEST_F(CsvExportTest, ExportStaysInADottedFolder) {
    std::filesystem::create_directory(folder_.Path() / "my.data");
    RecordStore store(EpsProfile());
    const std::string input = folder_.File("my.data/eps.2017-08-30.sql");
    const std::string output = folder_.File("my.data/eps.csv");
    EXPECT_EQ(WriteCsvExport(EpsProfile(), store, 0, input, "."), output + " has been written");
    EXPECT_TRUE(std::filesystem::is_regular_file(output));
}

// Makes every write past `bytes` in this process fail with EFBIG, as a full disk would fail it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool Applied() const { return applied_; }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool applied_ = false;
};

// Writes a record of values of its own into `slot`.
void WriteRecord(RecordStore& store, int slot) {
    auto values = store.MutableValues(slot);
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = slot + 0.001 * j;
    store.SetTimestamp(slot, "2017-08-20 00:00:" + std::to_string(slot % 60) + " UTC");
}

// A way the one CSV writer is used: the window's Write CSV File over the whole store
// (SlotsHeld 0), or the streamed export's window of SlotsHeld slots, into which each record is
// written as a load writes it, and handed to the writer as soon as it is there.
struct CsvRoad {
    const char* Name;
    int SlotsHeld;
};
const CsvRoad kCsvRoads[] = {{"whole store", 0},
                             {"window of one slot", 1},
                             {"window of 5 slots", 5},
                             {"window of 600 slots", 600}};

// Writes `records` HighFreq records (WriteRecord) through `road` as the CSV of `input`; returns
// the status. With `finish` false, the writer goes without Finish, as after a load that failed.
std::string WriteThrough(const CsvRoad& road, const std::string& input, int records,
                         std::string_view separator, bool finish = true) {
    const TelemetryProfile& profile = HighFreqProfile();
    if (road.SlotsHeld == 0) {
        RecordStore whole(profile);
        for (int slot = 1; slot <= records; ++slot) WriteRecord(whole, slot);
        return WriteCsvExport(profile, whole, records, input, separator);
    }
    detail::RecordWindow window(profile, road.SlotsHeld);
    detail::CsvWriter csv(profile, window, ExportFilePath(input, ".csv"), separator, true);
    for (int slot = 1; slot <= records; ++slot) {
        WriteRecord(window, slot);
        csv.Add(slot);
    }
    return finish ? csv.Finish() : std::string();
}

// Every road gives every record's own line, in order: a window's slot is taken before the load
// writes it again.
TEST_F(CsvExportTest, EveryRoadWritesTheSameFile) {
    const int records = 5000;
    ASSERT_EQ(WriteThrough(kCsvRoads[0], folder_.File("whole.sql"), records, ","),
              folder_.File("whole.csv") + " has been written");
    const std::string expected = ReadFileBytes(folder_.File("whole.csv"));
    ASSERT_GT(expected.size(), 1000000u);
    for (const CsvRoad& road : kCsvRoads) {
        SCOPED_TRACE(road.Name);
        EXPECT_EQ(WriteThrough(road, folder_.File("road.sql"), records, ","),
                  folder_.File("road.csv") + " has been written");
        EXPECT_TRUE(ReadFileBytes(folder_.File("road.csv")) == expected);
    }
}

// An output that can't be written is reported with its path and the reason, on every road;
// the earlier file stays, and no temporary file is left behind. A write that fails halfway
// does so with more chunks of lines than the threads have buffers for.
TEST_F(CsvExportTest, AFileThatCantBeWrittenIsReportedAndTheEarlierOneStays) {
    struct Failure {
        const char* What;
        const char* Input;  // relative to the folder
        std::function<void(const ScopedTempFolder&)> Prepare;
        const char* Reason;  // empty: any
        int Records;
        bool FileTooLarge = false;
    };
    const std::vector<Failure> failures = {
        {"a folder that is a file", "plain/highfreq.sql",
         [](const ScopedTempFolder& folder) { WriteFileBytes(folder.File("plain"), "a file"); },
         "Not a directory", 10},
        {"a missing folder", "missing/highfreq.sql", [](const ScopedTempFolder&) {},
         "No such file or directory", 100},
        {"a target that is a folder", "highfreq.sql",
         [](const ScopedTempFolder& folder) {
             std::filesystem::create_directories(folder.Path() / "highfreq.csv" / "inside");
         },
         "", 10},
        {"a write failing halfway, few records", "highfreq.sql",
         [](const ScopedTempFolder& folder) {
             WriteFileBytes(folder.File("highfreq.csv"), "earlier export\r\n");
         },
         "File too large", 200, true},
        {"a write failing halfway, many records", "highfreq.sql",
         [](const ScopedTempFolder& folder) {
             WriteFileBytes(folder.File("highfreq.csv"), "earlier export\r\n");
         },
         "File too large", 12000, true},
    };
    for (const Failure& failure : failures) {
        for (const CsvRoad& road : kCsvRoads) {
            SCOPED_TRACE(std::string(failure.What) + ", " + road.Name);
            const ScopedTempFolder folder;
            failure.Prepare(folder);
            const std::set<std::string> before = folder.Entries();
            const std::string earlier =
                std::filesystem::is_regular_file(folder.File("highfreq.csv"))
                    ? ReadFileBytes(folder.File("highfreq.csv"))
                    : std::string();
            const std::string input = folder.File(failure.Input);
            std::string status;
            {
                std::optional<FileSizeLimit> limit;
                if (failure.FileTooLarge) {
                    limit.emplace(4096);
                    ASSERT_TRUE(limit->Applied());
                }
                status = WriteThrough(road, input, failure.Records, ".");
            }
            const std::string output = ExportFilePath(input, ".csv");
            EXPECT_TRUE(status.starts_with(output + " could not be written: " + failure.Reason))
                << status;
            EXPECT_EQ(folder.Entries(), before) << "the temporary file is removed";
            if (!earlier.empty()) EXPECT_EQ(ReadFileBytes(output), earlier);
        }
    }
}

// A load that failed: the writer goes without Finish, and the last export stays.
TEST_F(CsvExportTest, AWriterDroppedWithoutFinishLeavesTheEarlierFileAndNoTrace) {
    const std::string output = folder_.File("highfreq.csv");
    for (const CsvRoad& road : kCsvRoads) {
        if (road.SlotsHeld == 0) continue;  // Write CSV File always finishes
        SCOPED_TRACE(road.Name);
        WriteFileBytes(output, "earlier export\r\n");
        WriteThrough(road, folder_.File("highfreq.sql"), 3000, ".", false);
        EXPECT_EQ(ReadFileBytes(output), "earlier export\r\n");
        EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"highfreq.csv"}));
    }
}

// ---------------------------------------------------------------------------------------------
// The atomic writer underneath both exports

class TextFileWriterTest : public ::testing::Test {
  protected:
    ScopedTempFolder folder_;
};

TEST_F(TextFileWriterTest, CommitReplacesTheFileWithWhatWasWritten) {
    const std::string path = folder_.File("out.txt");
    WriteFileBytes(path, "old");
    TextFileWriter writer(path);
    ASSERT_TRUE(writer.Ok()) << writer.Error();
    writer.WriteLine("first");
    writer.Write("sec");
    writer.WriteLine("ond");
    writer.WriteLine("");
    EXPECT_EQ(ReadFileBytes(path), "old") << "nothing shows before the commit";
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFileBytes(path), "first\r\nsecond\r\n\r\n");
    EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"out.txt"}));
}

TEST_F(TextFileWriterTest, WriterDroppedWithoutCommitLeavesTheOldFileAndNoTrace) {
    const std::string path = folder_.File("out.txt");
    WriteFileBytes(path, "old");
    {
        TextFileWriter writer(path);
        writer.WriteLine("new");
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"out.txt"}));
}

// A program killed while it writes (SIGKILL, a crash) runs no destructor: the file being
// written has no name, so that nothing of it is left beside the target.
TEST_F(TextFileWriterTest, AWriterKilledBeforeItsCommitLeavesNothingBehind) {
    const std::string path = folder_.File("out.txt");
    WriteFileBytes(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TextFileWriter writer(path);
        writer.WriteLine(std::string(1 << 20, 'x'));
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"out.txt"}));
}

TEST_F(TextFileWriterTest, TwoWritersBesideOneTargetDoNotMeet) {
    const std::string path = folder_.File("out.txt");
    TextFileWriter first(path);
    TextFileWriter second(path);
    first.WriteLine("first");
    second.WriteLine("second");
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFileBytes(path), "second\r\n");
}

TEST_F(TextFileWriterTest, FailureIsKeptAndLaterWritesAreHarmless) {
    TextFileWriter writer(folder_.File("missing/out.txt"));
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(writer.Error(), "No such file or directory");
    writer.WriteLine("ignored");
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(writer.Error(), "No such file or directory");
}

TEST_F(TextFileWriterTest, EmptyPathFails) {
    TextFileWriter writer("");
    EXPECT_FALSE(writer.Ok());
    EXPECT_FALSE(writer.Commit());
    EXPECT_FALSE(writer.Error().empty());
}

TEST(WriteFailedStatusTest, NamesPathAndReason) {
    EXPECT_EQ(WriteFailedStatus("/data/eps.csv", "Permission denied"),
              "/data/eps.csv could not be written: Permission denied");
}

}  // namespace
}  // namespace kelvra
