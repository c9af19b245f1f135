// The CSV export copies a number from the dump's text of its row when the dump wrote it just as
// the export writes it. The copy must then be the export's own text of the value the loader
// read, every road must copy what the portable one copies, and an export from the row texts
// must be the export from the values, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/csv_row_text.h"
#include "export/csv_writer.h"
#include "export/row_text_values.h"
#include "export/stored_row_listener.h"
#include "kelvra/csv_export.h"
#include "kelvra/number_reader.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "load/load_variants.h"
#include "scoped_temp_folder.h"
#include "store/record_window.h"
#include "system/processor.h"

namespace kelvra::detail {
namespace {

// Number texts that stand on either side of the copy's rule.
const std::vector<std::string> kEdgeNumbers = {
    "0",
    "-0",
    "7",
    "-7",
    "10",
    "100",
    "007",
    "-05",
    "0.5",
    "-0.5",
    "0.50",
    "1.0",
    "5.",
    ".5",
    "-.5",
    "1.2.3",
    "1-2",
    "--1",
    "+5",
    "1e5",
    "1E5",
    "1.5e-06",
    "0.0001",
    "-0.0001",
    "0.00012",
    "0.00001",
    "-0.00009",
    "0.000",
    "0.0",
    "-0.0",
    "123456789012345",
    "1234567890123456",
    "-12345678901234",
    "-123456789012345",
    "1234567.8901234",
    "0.12345678901234",
    "0.123456789012345",
    "99999999999999.9",
    "3735928559",
    "",
    "-",
    ".",
    "1 ",
    "nan",
    "inf",
    "0x10",
};

TEST(CsvRowText, ACopiedNumberIsTheExportTextOfTheValueRead) {
    for (const std::string& number : kEdgeNumbers) {
        const std::string text = number + ")";
        const std::size_t length = ExportNumberLength(text.data(), text.data() + text.size());
        if (length == 0) continue;
        SCOPED_TRACE(number);
        EXPECT_EQ(length, number.size());
        EXPECT_EQ(CsvNumberText(ReadNumber(number), "."), number);
    }
    // The rule takes what it must: plain numbers of up to fifteen characters.
    for (const char* taken : {"0", "7", "-7", "0.5", "-0.5", "0.0001", "123456789012345",
                              "-12345678901234", "1234567.8901234", "3735928559"}) {
        const std::string text = std::string(taken) + ",";
        EXPECT_EQ(ExportNumberLength(text.data(), text.data() + text.size()),
                  std::string_view(taken).size())
            << taken;
    }

    // Random plain numbers of every length, many of them of the rule's edges.
    std::mt19937_64 random(20261214);
    const std::string digits = "0000123456789";
    int copied = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string number = random() % 4 == 0 ? "-" : "";
        const std::size_t wholeDigits = random() % 17;
        for (std::size_t index = 0; index < wholeDigits; ++index) {
            number.push_back(digits[random() % digits.size()]);
        }
        if (random() % 2 == 0) {
            number.push_back('.');
            const std::size_t fractionDigits = random() % 16;
            for (std::size_t index = 0; index < fractionDigits; ++index) {
                number.push_back(digits[random() % digits.size()]);
            }
        }
        const std::string text = number + ")";
        if (ExportNumberLength(text.data(), text.data() + text.size()) == 0) continue;
        ++copied;
        ASSERT_EQ(CsvNumberText(ReadNumber(number), "."), number);
    }
    EXPECT_GT(copied, 10000);
}

TEST(CsvRowText, ANumberCopiedIntoExponentFormIsTheExportTextOfTheValueRead) {
    const auto copy = [](const std::string& number, std::string_view separator) {
        const std::string text = number + ",";
        std::string out(40, '#');
        std::size_t written = 0;
        const std::size_t length = CopyExponentForm(text.data(), text.data() + text.size(),
                                                    separator, out.data(), written);
        return length == number.size() ? out.substr(0, written) : std::string();
    };
    for (const char* taken : {"1.92294e-06", "-7.04289e-07", "1e-5", "9.5E-99", "1e15", "1.5e+20",
                              "-0.00008", "0.000012", "0.00001234567890123"}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(copy(taken, "."), CsvNumberText(ReadNumber(taken), "."));
        EXPECT_EQ(copy(taken, "<sep>"), CsvNumberText(ReadNumber(taken), "<sep>"));
    }
    // Fixed form, a trailing zero, too many digits, a leading zero, three exponent digits.
    for (const char* left : {"1e-4", "1.5e14", "1.50e-06", "0.0001", "0.00010", "10e-06",
                             "1.234567890123456e-06", "0.0000", "1e-100", "1e", "1.e-6", ".5e-6"}) {
        EXPECT_EQ(copy(left, "."), "") << left;
    }

    // Random numbers in both forms, many of them of the rule's edges.
    std::mt19937_64 random(5);
    int copied = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string number = random() % 3 == 0 ? "-" : "";
        std::string digits;
        const std::size_t count = 1 + random() % 17;
        for (std::size_t index = 0; index < count; ++index) {
            digits.push_back(static_cast<char>('0' + random() % 10));
        }
        if (random() % 2 == 0) {
            number += "0.";
            number.append(3 + random() % 4, '0');
            number += digits;
        } else {
            number.push_back(digits[0]);
            if (count > 1) {
                number.push_back('.');
                number.append(digits, 1);
            }
            number.push_back(random() % 2 == 0 ? 'e' : 'E');
            const auto exponent = random() % 30;
            if (random() % 2 == 0)
                number.push_back('-');
            else if (random() % 2 == 0)
                number.push_back('+');
            if (random() % 2 == 0 && exponent < 10) number.push_back('0');
            number += std::to_string(exponent);
        }
        const std::string text = copy(number, ",");
        if (text.empty()) continue;
        ++copied;
        ASSERT_EQ(text, CsvNumberText(ReadNumber(number), ",")) << number;
    }
    EXPECT_GT(copied, 20000);
}

// Appends a whole number between -bound and bound, with a fraction one time in `fractionEvery`.
void AppendRandomDecimal(std::string& text, std::mt19937_64& random, long long bound,
                         unsigned fractionEvery) {
    text += std::to_string(static_cast<long long>(random() % (2 * bound)) - bound);
    if (random() % fractionEvery == 0) {
        text += '.';
        text += std::to_string(random() % 100000);
    }
}

// A random row text: plain numbers, numbers of other forms, quoted texts, NULL and odd
// characters, separated by "," (now and then by something else), ending with ")" and ",".
std::string RandomRowText(std::mt19937_64& random) {
    static const std::vector<std::string> kOthers = {
        "'2017-08-20 00:16:40'", "'a,b)c'", "NULL", "'O\\'Neil'", " 5", "1e-06", "abc", ""};
    std::string text;
    const std::size_t values = 1 + random() % 40;
    for (std::size_t value = 0; value < values; ++value) {
        const auto pick = random() % 10;
        if (pick < 6) {
            AppendRandomDecimal(text, random, 100000, 3);
        } else if (pick < 8) {
            text += kEdgeNumbers[random() % kEdgeNumbers.size()];
        } else {
            text += kOthers[random() % kOthers.size()];
        }
        text += value + 1 == values ? ")" : (random() % 50 == 0 ? ";" : ",");
    }
    return text + ",";
}

TEST(CsvRowText, EveryRoadCopiesWhatThePortableOneCopies) {
    if (!Processor().Avx512MaskScans) GTEST_SKIP() << "this processor runs the portable road only";
    std::mt19937_64 random(7);
    for (const std::string_view separator : {".", ",", "<sep>"}) {
        for (int round = 0; round < 20000; ++round) {
            const std::string text = RandomRowText(random);
            const std::size_t start = random() % 3 == 0 ? random() % text.size() : 0;
            const std::size_t maxNumbers = random() % 4 == 0 ? random() % 5 : 64;
            std::string portable(text.size() + 64, '#');
            std::string fast(text.size() + 64, '#');
            const char* const begin = text.data() + start;
            const char* const end = text.data() + text.size();
            const CopiedNumbers one =
                CopyExportNumbersPortable(begin, end, maxNumbers, separator, portable.data());
            const CopiedNumbers other =
                CopyExportNumbersAvx512(begin, end, maxNumbers, separator, fast.data());
            ASSERT_EQ(one.Numbers, other.Numbers) << text.substr(start);
            ASSERT_EQ(one.Length, other.Length) << text.substr(start);
            ASSERT_EQ(one.RowEnded, other.RowEnded) << text.substr(start);
            // Nothing written past the copy.
            ASSERT_EQ(portable, fast) << text.substr(start);
        }
    }
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A dump of rows of every kind the loader takes: numbers of every form, rows short of values
// or with too many, blanks, quoted texts holding "," and ")", NULL, dates out of place, and
// malformed rows between them.
std::string RandomDump(const TelemetryProfile& profile, std::mt19937_64& random) {
    std::string dump = std::string(profile.StatementPrefix) + " ";
    const int rows = 3000;
    for (int row = 0; row < rows; ++row) {
        dump += "(";
        const auto width = static_cast<std::size_t>(profile.RecordWidth);
        const std::size_t values = random() % 20 == 0 ? random() % (width + 3) : width;
        for (std::size_t value = 0; value < values; ++value) {
            if (static_cast<int>(value) == profile.DateColumn && random() % 30 != 0) {
                dump += "'2017-08-2";
                dump += std::to_string(random() % 3);
                dump += " 00:16:40'";
            } else {
                const auto pick = random() % 20;
                if (pick < 12) {
                    AppendRandomDecimal(dump, random, 10000, 2);
                } else if (pick < 17) {
                    dump += kEdgeNumbers[random() % kEdgeNumbers.size()];
                } else if (pick == 17) {
                    dump += "'pass (AOS), O\\'Neil'";
                } else if (pick == 18) {
                    dump += "NULL";
                } else {
                    dump += " 12.5 ";
                }
            }
            if (value + 1 < values) dump += ",";
        }
        dump += row + 1 == rows ? ");\n" : (random() % 200 == 0 ? "),\n" : "),");
    }
    return dump;
}

// The row texts of every stored row, by slot (slot k at k - 1), as a load reports them.
class RowTextKeeper : public StoredRowListener {
  public:
    void OnTextPiece(const std::shared_ptr<const DumpText>&) override {}
    std::vector<std::string_view> texts;

  protected:
    void OnRowStored(int slot, std::string_view rowText) override {
        texts.resize(static_cast<std::size_t>(slot));
        texts.back() = rowText;
    }
};

// Writes the CSV of the first `records` records of `store` through the one writer, each line
// with its row text from `rowTexts` (none when empty); returns the file's bytes.
std::string WrittenWithTexts(const TelemetryProfile& profile, const RecordStore& store, int records,
                             std::span<const std::string_view> rowTexts, std::string_view separator,
                             const std::string& path) {
    CsvWriter csv(profile, store, path, separator, true);
    for (int slot = 1; slot <= records; ++slot) {
        const auto index = static_cast<std::size_t>(slot - 1);
        csv.Add(slot, index < rowTexts.size() ? rowTexts[index] : std::string_view{});
    }
    EXPECT_EQ(csv.Finish(), path + " has been written");
    return ReadWhole(path);
}

TEST(CsvRowText, AnExportFromRowTextsIsTheExportFromValues) {
    const testing::ScopedTempFolder folder;
    std::mt19937_64 random(11);
    for (const TelemetryProfile* profile : {&HighFreqProfile(), &EpsProfile(), &AdcsProfile()}) {
        const std::string dumpPath = folder.File("dump.sql");
        std::ofstream(dumpPath, std::ios::binary) << RandomDump(*profile, random);
        RecordStore store(*profile);
        RowTextKeeper keeper;
        const LoadSummary summary = LoadSqlDump(*profile, store, dumpPath, kAllDays, keeper);
        ASSERT_GT(summary.RowsStored, 500) << profile->TableName;
        ASSERT_EQ(keeper.texts.size(), static_cast<std::size_t>(summary.RowsStored));
        for (const std::string_view separator : {".", ",", "<sep>"}) {
            SCOPED_TRACE(std::string(profile->TableName) + " " + std::string(separator));
            const std::string fromValues = WrittenWithTexts(
                *profile, store, store.RecordCount(), {}, separator, folder.File("values.csv"));
            ASSERT_GT(fromValues.size(), 100000u);
            ASSERT_TRUE(fromValues == WrittenWithTexts(*profile, store, store.RecordCount(),
                                                       keeper.texts, separator,
                                                       folder.File("texts.csv")));
        }
    }
}

// Takes each record as the load stores it: into a CSV writer, and its values as
// ReadStoredValues reads them; and each piece of the text to the writer.
class StreamingListener : public StoredRowListener {
  public:
    StreamingListener(const TelemetryProfile& profile, const RecordStore& store, CsvWriter& csv)
        : profile_(profile), store_(store), csv_(csv) {}

    void OnTextPiece(const std::shared_ptr<const DumpText>& piece) override {
        csv_.HoldText(piece);
    }

    std::vector<std::vector<double>> values;

  protected:
    void OnRowStored(int slot, std::string_view rowText) override {
        std::vector<double> record(static_cast<std::size_t>(store_.RecordWidth()));
        ReadStoredValues(profile_, store_, slot, rowText, record);
        values.push_back(std::move(record));
        csv_.Add(slot, rowText);
    }

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    CsvWriter& csv_;
};

TEST(CsvRowText, AStreamedExportIsTheExportFromValues) {
    const testing::ScopedTempFolder folder;
    std::mt19937_64 random(13);
    for (const TelemetryProfile* profile : {&HighFreqProfile(), &EpsProfile(), &AdcsProfile()}) {
        const std::string dumpPath = folder.File("dump.sql");
        std::ofstream(dumpPath, std::ios::binary) << RandomDump(*profile, random);
        RecordStore whole(*profile);
        RowTextKeeper keeper;
        const LoadSummary wholeLoad = LoadSqlDump(*profile, whole, dumpPath, kAllDays, keeper);
        ASSERT_GT(wholeLoad.RowsStored, 500) << profile->TableName;
        // Windows of one slot, of fewer slots than a chunk of lines, and of more; the file read
        // in pieces smaller than a row, of a few rows, and of the usual size.
        for (const auto& [slotsHeld, pieceBytes] :
             {std::pair{1, std::size_t{4096}}, std::pair{3, std::size_t{100}},
              std::pair{700, std::size_t{1} << 20},
              std::pair{profile->Capacity, DumpPieceReader::kPieceBytes}}) {
            for (const std::string_view separator : {".", ",", "<sep>"}) {
                SCOPED_TRACE(std::string(profile->TableName) + " window " +
                             std::to_string(slotsHeld) + " pieces " + std::to_string(pieceBytes) +
                             " " + std::string(separator));
                WriteCsvExport(*profile, whole, whole.RecordCount(), folder.File("values.sql"),
                               separator);
                RecordWindow window(*profile, slotsHeld);
                std::vector<std::vector<double>> values;
                {
                    CsvWriter csv(*profile, window, folder.File("stream.csv"), separator, true);
                    StreamingListener listener(*profile, window, csv);
                    const LoadSummary summary =
                        LoadSqlDumpInPieces(*profile, window, dumpPath, kAllDays, listener,
                                            {.ValuesReadFromRowTexts = true}, pieceBytes);
                    ASSERT_EQ(summary.RowsStored, wholeLoad.RowsStored);
                    ASSERT_EQ(summary.RowsRead, wholeLoad.RowsRead);
                    EXPECT_EQ(csv.Finish(), folder.File("stream.csv") + " has been written");
                    values = std::move(listener.values);
                }
                ASSERT_TRUE(ReadWhole(folder.File("values.csv")) ==
                            ReadWhole(folder.File("stream.csv")));
                ASSERT_EQ(values.size(), static_cast<std::size_t>(whole.RecordCount()));
                for (int slot = 1; slot <= whole.RecordCount(); ++slot) {
                    const TelemetryRecord record = whole.Record(slot);
                    ASSERT_TRUE(std::ranges::equal(values[static_cast<std::size_t>(slot - 1)],
                                                   record.Values))
                        << "slot " << slot;
                }
            }
        }
    }
}

// A load goes before the writer it fed, whose threads may still be reading the rows' texts:
// the writer keeps the pieces of text they point into.
TEST(CsvRowText, AWriterKeepsTheTextOfTheRowsItHasStillToWrite) {
    const testing::ScopedTempFolder folder;
    std::mt19937_64 random(17);
    const TelemetryProfile& profile = HighFreqProfile();
    const std::string dumpPath = folder.File("dump.sql");
    std::ofstream(dumpPath, std::ios::binary) << RandomDump(profile, random);
    RecordStore whole(profile);
    RowTextKeeper keeper;
    LoadSqlDump(profile, whole, dumpPath, kAllDays, keeper);
    WriteCsvExport(profile, whole, whole.RecordCount(), folder.File("values.sql"), ".");

    RecordWindow window(profile, whole.RecordCount());
    CsvWriter csv(profile, window, folder.File("stream.csv"), ".", true);
    {
        StreamingListener listener(profile, window, csv);
        LoadSqlDumpInPieces(profile, window, dumpPath, kAllDays, listener,
                            {.ValuesReadFromRowTexts = true}, 8192);
    }  // the load, and its hold on the pieces, are gone
    EXPECT_EQ(csv.Finish(), folder.File("stream.csv") + " has been written");
    EXPECT_TRUE(ReadWhole(folder.File("values.csv")) == ReadWhole(folder.File("stream.csv")));
}

TEST(CsvRowText, TheNumbersAreTakenFromTheRowTexts) {
    // Not how the writer is meant to be fed: a row text that disagrees with the values shows
    // that the line is made of the text's numbers, its date aside.
    const testing::ScopedTempFolder folder;
    const TelemetryProfile& profile = HighFreqProfile();
    RecordStore store(profile);
    const std::string dump =
        std::string(profile.StatementPrefix) + " (1,'2017-08-20 00:16:40',2.5,3e0,NULL,4);";
    RowTextKeeper keeper;
    LoadSqlDumpText(profile, store, DumpText::FromString(dump), kAllDays, keeper);
    ASSERT_EQ(store.RecordCount(), 1);
    const std::vector<std::string_view> texts = {"9,'2017-08-21 11:11:11',7.25,8e0,NULL,6),"};
    const std::string csv =
        WrittenWithTexts(profile, store, 1, texts, ",", folder.File("highfreq.csv"));
    std::string expected = "9;2017-08-20 00:16:40;7,25;8;0;6;";
    for (int value = 6; value < profile.RecordWidth; ++value) expected += "0;";
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), expected + "\r\n");
}

}  // namespace
}  // namespace kelvra::detail
