// The loader reads common rows with the fastest reader the processor runs. Every reader must
// give what the portable one gives, for every row: whether it takes the row, where the row
// ends, where its date stands, and each value bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "load/readers/common_row_parser.h"
#include "system/processor.h"

namespace kelvra::detail {
namespace {

constexpr int kWidth = 12;
constexpr int kDateColumn = 1;

struct Reading {
    bool Taken = false;
    CommonRow Row;
    std::vector<double> Values;
};

Reading Read(RowReader reader, const std::string& text, std::size_t open, int width) {
    Reading reading;
    reading.Values.assign(static_cast<std::size_t>(width), -1.0);
    reading.Taken = reader(text, open, reading.Values, kDateColumn, reading.Row);
    return reading;
}

// Compares `reader` with the portable reader on the row whose "(" is at `open`; names the
// row on a difference.
void ExpectSameReading(RowReader reader, const std::string& text, std::size_t open,
                       int width = kWidth) {
    const Reading portable = Read(ParseCommonRowPortable, text, open, width);
    const Reading fast = Read(reader, text, open, width);
    const std::string row = text.substr(open, 120);
    ASSERT_EQ(fast.Taken, portable.Taken) << row;
    if (!portable.Taken) return;
    EXPECT_EQ(fast.Row.End, portable.Row.End) << row;
    EXPECT_EQ(fast.Row.HasDate, portable.Row.HasDate) << row;
    if (portable.Row.HasDate) {
        EXPECT_EQ(fast.Row.DateStart, portable.Row.DateStart) << row;
        EXPECT_EQ(fast.Row.DateEnd, portable.Row.DateEnd) << row;
    }
    for (int i = 0; i < width; ++i) {
        EXPECT_EQ(std::memcmp(&fast.Values[i], &portable.Values[i], sizeof(double)), 0)
            << "value " << i << ": " << fast.Values[i] << " against " << portable.Values[i]
            << " in " << row;
    }
}

struct FastReader {
    const char* Name;
    RowReader Reader;
    bool (*Runs)();
};

void PrintTo(const FastReader& reader, std::ostream* out) {
    *out << reader.Name;
}

const FastReader kFastReaders[] = {
    {"Avx2", ParseCommonRowAvx2, [] { return Processor().Avx2; }},
    {"Avx512", ParseCommonRowAvx512, [] { return Processor().Avx512; }}};

class CommonRowReadersTest : public ::testing::TestWithParam<FastReader> {
  protected:
    void SetUp() override {
        if (!GetParam().Runs()) GTEST_SKIP() << "this processor does not run this reader";
    }
    void ExpectSameReading(const std::string& text, std::size_t open, int width = kWidth) {
        kelvra::detail::ExpectSameReading(GetParam().Reader, text, open, width);
    }
};

INSTANTIATE_TEST_SUITE_P(EachFastReader, CommonRowReadersTest, ::testing::ValuesIn(kFastReaders),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(CommonRowReadersTest, GiveTheSameReadingOfEachKindOfRow) {
    const std::string longText(300, 'x');
    const std::vector<std::string> rows = {
        "(1,'2017-08-30 12:00:00',-2,3.5,-0.25,.5,5.,-.5,-0,0.0,1234567,-7654321)",
        "(184203,'2017-08-20 00:16:40',1.92294e-06,-7.04289E-07,1e5,2E+3,1e22,1e23,5e-22)",
        "(1,'d',1e,1e+,1e-005,1.5e300,1e-400,.e5,-e5,e5,5e,+5)",
        "(1,'d',123456789012345,1234567890123456,12345678901234567,0.000000000000001)",
        "(1,'d',99999999.9999999,9007199254740993,00000001.5,-99999999.9999999)",
        "(NULL,NULL,NUL,NULLX)",
        "(NULL,'a''b',3)",
        "(1,'it\\'s, (here)',2,'),(',3)",
        "(1,'" + longText + "',2,3,'" + longText + "',4)",
        "(1,'cut\noff',2)",
        "(1,'cut\\\noff',2)",
        "(1,'never closed",
        "(1, 2,3)",
        "(1,2 ,3)",
        "(1,,3)",
        "(1,'d',)",
        "(1,'d',12abc,4)",
        "(1,'d',1.2.3,4)",
        "(1,'d',-,4)",
        "(1,'d',.,4)",
        "(1,'d',--1,4)",
        "(1,'d',1-1,4)",
        "(1,'d',0x1F,4)",
        "(1,'d',inf,nan)",
        "(1,'d',3,4,5,6,7,8,9,10,11,12)",
        "(1,'d',3,4,5,6,7,8,9,10,11,12,13)",
        "(1,'d',3,4,5,6,7,8,9)10,11,12)",
        "(1,'d',3,4,5,6,7,8,9,10)11,12)",
        "(1)",
        "()",
        "(1,'d',2",
    };
    for (const std::string& row : rows) {
        // In the middle of a statement, and as the very last characters of the text.
        const std::string prefix = "INSERT INTO `HighFreq` VALUES ";
        const std::string middle = prefix + row + ",(1,'d',2)" + std::string(200, ' ');
        ExpectSameReading(middle, prefix.size());
        ExpectSameReading(prefix + row, prefix.size());
        ExpectSameReading(row + std::string(200, ' '), 0);
    }
}

// Rows of random pieces: numbers of every form, texts with escapes and separators, blanks,
// line breaks and stray characters, so that values fall on every place of the blocks the
// fast reader looks at.
TEST_P(CommonRowReadersTest, GiveTheSameReadingOfRandomRows) {
    const std::vector<std::string> pieces = {"0",
                                             "7",
                                             "42",
                                             "-3",
                                             ".5",
                                             "5.",
                                             "1234.5678",
                                             "-0.000123",
                                             "9.87654321e-05",
                                             "1E3",
                                             "e",
                                             "-",
                                             ".",
                                             "+",
                                             "NULL",
                                             "'2017-08-30 12:00:00'",
                                             "'a,b)c'",
                                             "'x''y'",
                                             "'\\''",
                                             "' '",
                                             " ",
                                             "\n",
                                             "\\",
                                             "x",
                                             "(",
                                             "'",
                                             "123456789012345678"};
    std::mt19937 random(20171030);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> chance(0, 99);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text = "INSERT INTO `HighFreq` VALUES ";
        const std::size_t open = text.size();
        text += '(';
        const int values = 1 + chance(random) % (kWidth + 2);
        for (int v = 0; v < values; ++v) {
            if (v > 0) text += chance(random) < 97 ? "," : "";
            text += pieces[pick(random)];
            if (chance(random) < 30) text += pieces[pick(random)];
        }
        text += ')';
        if (chance(random) < 70) text += ",(1,'d',2)" + std::string(chance(random) * 3, ' ');
        ExpectSameReading(text, open);
        if (HasFailure()) return;
    }
}

// Long runs of plain numbers, the bulk of real rows, which a reader may take several at a
// time: numbers of every length up to 17 characters, with and without sign and ".", and now
// and then another kind of value at any place of a run, or the row's end.
TEST_P(CommonRowReadersTest, GiveTheSameReadingOfRunsOfNumbers) {
    const std::vector<std::string> others = {"1e5",  "NULL", "'x,y'", "1.2.3", "-",  ".",
                                             "",     "+5",   "--1",   "1-1",   " 1", "1 ",
                                             "0x1F", "5e",   "'a)b'", "\n"};
    std::mt19937 random(20170820);
    std::uniform_int_distribution<int> chance(0, 99);
    const auto number = [&] {
        std::string text = chance(random) < 30 ? "-" : "";
        const int digits = 1 + chance(random) % 16;
        const int dotAt = chance(random) < 40 ? -1 : chance(random) % (digits + 1);
        for (int d = 0; d < digits; ++d) {
            if (d == dotAt) text += '.';
            text += static_cast<char>('0' + chance(random) % 10);
        }
        if (dotAt == digits) text += '.';
        return text;
    };
    constexpr int kRunWidth = 40;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text = "INSERT INTO `HighFreq` VALUES ";
        const std::size_t open = text.size();
        text += "(1,'2017-08-20 00:16:40'";
        const int values = 2 + chance(random) % (kRunWidth - 1);
        for (int v = 2; v < values; ++v) {
            text += ',';
            text += chance(random) < 4
                        ? others[static_cast<std::size_t>(chance(random)) % others.size()]
                        : number();
        }
        text += ')';
        if (chance(random) < 70) text += ",(1,'d',2)" + std::string(chance(random) * 3, ' ');
        ExpectSameReading(text, open, kRunWidth);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace kelvra::detail
