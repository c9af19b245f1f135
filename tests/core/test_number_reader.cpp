#include "kelvra/number_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace kelvra {
namespace {

struct NumberCase {
    std::string Text;
    double Expected;
    std::size_t Consumed;
};

class NumberReaderTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaderTest, ReadsTheNumberAtTheStartOfAValue) {
    const NumberCase& c = GetParam();
    const NumberReading reading = ReadNumberPrefix(c.Text);
    EXPECT_EQ(reading.Value, c.Expected) << '"' << c.Text << '"';
    EXPECT_EQ(reading.Consumed, c.Consumed) << '"' << c.Text << '"';

    // Within a row more text follows, which takes the reader's word-at-a-time path.
    const std::string inRow = c.Text + ",0,0,0,0,0,0,0,0,0,0,0,0";
    const NumberReading rowReading = ReadNumberPrefix(inRow);
    EXPECT_EQ(rowReading.Value, c.Expected) << '"' << inRow << '"';
    EXPECT_EQ(rowReading.Consumed, c.Consumed) << '"' << inRow << '"';
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    DumpValues, NumberReaderTest,
    ::testing::Values(
        // the forms a dump holds
        NumberCase{"42", 42, 2}, NumberCase{"-3.5", -3.5, 4}, NumberCase{"1.5e-3", 0.0015, 6},
        NumberCase{"7)", 7, 1}, NumberCase{"'2017-08-30 12:34:56'", 0, 0}, NumberCase{"NULL", 0, 0},
        NumberCase{"", 0, 0}, NumberCase{"3.25,", 3.25, 4},
        // blanks, signs and the decimal point at either end
        NumberCase{"  12", 12, 4}, NumberCase{"\t7", 7, 2}, NumberCase{"+5", 5, 2},
        NumberCase{".5", 0.5, 2}, NumberCase{"-.5", -0.5, 3}, NumberCase{"5.", 5, 2},
        NumberCase{"1.2.3", 1.2, 3}, NumberCase{"1E3", 1000, 3}, NumberCase{"2e+2x", 200, 4},
        // what the standard parser would take but a dump number is not
        NumberCase{"+-5", 0, 0}, NumberCase{"--5", 0, 0}, NumberCase{"inf", 0, 0},
        NumberCase{"-inf", 0, 0}, NumberCase{"nan", 0, 0}, NumberCase{"0x1A", 0, 1},
        NumberCase{".", 0, 0}, NumberCase{"-", 0, 0}, NumberCase{". 5", 0, 0},
        // an exponent without digits is not part of the number
        NumberCase{"1e", 1, 1}, NumberCase{"1e+", 1, 1}, NumberCase{"4E-)", 4, 1},
        // beyond the double range
        NumberCase{"1e400", kInf, 5}, NumberCase{"-1e400", -kInf, 6},
        NumberCase{"123456789e400", kInf, 13}, NumberCase{"1e-400", 0, 6},
        NumberCase{"0.000001e-320", 0, 13}, NumberCase{"0.00001e330", kInf, 11}));

// Every short decimal must come out as the correctly rounded double, the one from_chars gives.
TEST(NumberReaderTest, ShortDecimalsReadExactlyAsTheStandardParserReadsThem) {
    std::mt19937_64 random(20170830);
    for (int i = 0; i < 200000; ++i) {
        std::string text = (random() % 4 == 0) ? "-" : "";
        const int integerDigits = 1 + static_cast<int>(random() % 9);
        const int fractionDigits = static_cast<int>(random() % 9);
        for (int d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (fractionDigits > 0 || random() % 8 == 0) text += '.';
        for (int d = 0; d < fractionDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 16 == 0) {
            text.append("e").append(std::to_string(static_cast<int>(random() % 40) - 20));
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::string inRow = text + ",12.5,7,'x',0,0,0,0,0";
        EXPECT_EQ(ReadNumber(inRow), expected) << text;
        EXPECT_EQ(ReadNumber(text), expected) << text;
    }
}

TEST(NumberReaderTest, IgnoresTheLocaleDecimalSeparator) {
    // Qt programs take the C locale from the environment; a comma locale must change nothing.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
    EXPECT_EQ(ReadNumber("3.25"), 3.25);
    EXPECT_EQ(ReadNumber("3,25"), 3);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace kelvra
