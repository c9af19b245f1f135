/*
 * Tests how a number becomes the text shown for a field. The profile and the field index choose
 * between a whole number and two decimals, and the caller passes the decimal separator. The suites
 * share ValueCase and differ in the range of values they cover: ordinary whole numbers, those past
 * 32 bits, those no 64-bit integer can hold, two decimals, and values that round to zero. The
 * closing tests fix the value and vary the profile and field instead.
 */
#include "kelvra/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kelvra {
namespace {

// EPS field 21 ("WDT_i2c_left") shows whole numbers, field 12 ("Sun Current") two decimals.
constexpr int kWholeNumberField = 21;
constexpr int kTwoDecimalField = 12;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ValueCase {
    double Value;
    // A text rather than a single character, since a separator can take several bytes.
    const char* Separator;
    std::string Expected;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.Value << " with '" << c.Separator << "' -> " << c.Expected;
}

class WholeNumberValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(WholeNumberValueTextTest, RoundsHalvesToEven) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(EpsProfile(), kWholeNumberField, c.Value, c.Separator), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeNumberValueTextTest,
                         ::testing::Values(ValueCase{2.5, ".", "2"}, ValueCase{3.5, ".", "4"},
                                           ValueCase{-2.5, ".", "-2"}, ValueCase{-3.5, ".", "-4"},
                                           ValueCase{0.5, ".", "0"}, ValueCase{1.5, ".", "2"},
                                           ValueCase{7.49, ".", "7"}, ValueCase{7.51, ".", "8"},
                                           ValueCase{-0.4, ".", "0"}, ValueCase{-0.0, ".", "0"},
                                           ValueCase{0, ".", "0"}, ValueCase{42, ",", "42"},
                                           ValueCase{-1234567, ".", "-1234567"},
                                           ValueCase{2147483647, ".", "2147483647"},
                                           ValueCase{-2147483648.0, ".", "-2147483648"}));

// A whole number past the 32-bit range has its text too: without one, the value box would keep
// the text of another record.
class WholeNumberBeyond32BitsTest : public ::testing::TestWithParam<ValueCase> {};

// 2147483647.5 fits 32 bits before rounding but not after: its even neighbour is 2147483648. The
// result of the rounding therefore decides how wide the integer must be.
TEST_P(WholeNumberBeyond32BitsTest, StillGivesTheWholeNumber) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(EpsProfile(), kWholeNumberField, c.Value, c.Separator), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    PastThe32BitRange, WholeNumberBeyond32BitsTest,
    ::testing::Values(ValueCase{3000000000.0, ".", "3000000000"},
                      ValueCase{-3000000000.0, ".", "-3000000000"},
                      ValueCase{2147483648.0, ".", "2147483648"},
                      ValueCase{2147483647.5, ".", "2147483648"},
                      ValueCase{1e15 + 0.5, ".", "1000000000000000"},
                      // The largest double below 2^63, and -2^63 itself.
                      ValueCase{9223372036854774784.0, ".", "9223372036854774784"},
                      ValueCase{-9223372036854775808.0, ".", "-9223372036854775808"}));

// Past the 64-bit range, and for values that aren't numbers, the two-decimal form stands in.
class WholeNumberFallbackTest : public ::testing::TestWithParam<ValueCase> {};

// Converting a double outside the range of a 64-bit integer is undefined in C++, as it is for
// infinity and NaN, so the range has to be tested before any conversion. The separator counts
// again in this form.
TEST_P(WholeNumberFallbackTest, UsesTheTwoDecimalForm) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(EpsProfile(), kWholeNumberField, c.Value, c.Separator), c.Expected);
}

// The limits aren't symmetric: 2^63 is one more than the largest signed 64-bit integer and falls
// back, while -2^63 still fits and belongs to the suite above. NaN never shows a sign, although
// printf may write "-nan" for a negated one.
INSTANTIATE_TEST_SUITE_P(
    PastThe64BitRange, WholeNumberFallbackTest,
    ::testing::Values(ValueCase{9223372036854775808.0, ".", "9223372036854775808.00"},
                      ValueCase{-1e19, ",", "-10000000000000000000,00"},
                      ValueCase{1e20, ".", "100000000000000000000.00"}, ValueCase{kInf, ".", "inf"},
                      ValueCase{-kInf, ".", "-inf"}, ValueCase{kNaN, ".", "nan"},
                      ValueCase{-kNaN, ".", "nan"}));

class TwoDecimalValueTextTest : public ::testing::TestWithParam<ValueCase> {};

// Large values get neither an exponent nor digit grouping, so 1e17 is written out in full.
// Rounding can carry into the whole part: 2.999 gives 3.00. Infinity and NaN have no decimals and
// so take no separator.
TEST_P(TwoDecimalValueTextTest, ShowsExactlyTwoDecimals) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(EpsProfile(), kTwoDecimalField, c.Value, c.Separator), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoDecimalValueTextTest,
    ::testing::Values(ValueCase{3.14159, ".", "3.14"}, ValueCase{3.14159, ",", "3,14"},
                      ValueCase{0.5, ".", "0.50"}, ValueCase{0.5, ",", "0,50"},
                      ValueCase{-12, ".", "-12.00"}, ValueCase{1234567.891, ".", "1234567.89"},
                      ValueCase{0, ".", "0.00"}, ValueCase{2.999, ".", "3.00"},
                      ValueCase{-2.999, ".", "-3.00"}, ValueCase{0.07, ".", "0.07"},
                      ValueCase{-0.07, ",", "-0,07"}, ValueCase{1e17, ".", "100000000000000000.00"},
                      ValueCase{kInf, ",", "inf"}, ValueCase{-kInf, ".", "-inf"},
                      ValueCase{kNaN, ".", "nan"},
                      // A separator of more than one byte, as some locales use.
                      ValueCase{1.25, "\xD9\xAB",
                                "1\xD9\xAB"
                                "25"}));

// A value that rounds to zero shows no minus: "-0.00" would claim a value below zero.
class NegativeZeroValueTextTest : public ::testing::TestWithParam<ValueCase> {};

// The sign depends on the rounded result, not on the input: -0.004 becomes 0.00, while -0.07 in
// the suite above keeps its minus.
TEST_P(NegativeZeroValueTextTest, ShowsNoSign) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ValueText(EpsProfile(), kTwoDecimalField, c.Value, c.Separator), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NegativeZeroValueTextTest,
                         ::testing::Values(ValueCase{-0.0, ".", "0.00"},
                                           ValueCase{-0.001, ".", "0.00"},
                                           ValueCase{-0.004, ",", "0,00"},
                                           ValueCase{-1e-300, ".", "0.00"}));

// 17.6 tells the two forms apart at once, as "18" or "17.60".
TEST(ValueTextFormTest, EachProfileShowsItsOwnWholeNumberFields) {
    // HighFreq shows its identifiers, date and user as whole numbers; ADCS and EPS don't.
    EXPECT_EQ(ValueText(HighFreqProfile(), 0, 17.6, "."), "18");
    // Fields 14 and 15, and 36 and 37, lie on either side of the edges of HighFreq's whole-number
    // ranges, 0 to 14 and 34 to 36. A range that is off by one at these ends fails here.
    EXPECT_EQ(ValueText(HighFreqProfile(), 14, 17.6, "."), "18");
    EXPECT_EQ(ValueText(HighFreqProfile(), 15, 17.6, "."), "17.60");
    EXPECT_EQ(ValueText(HighFreqProfile(), 36, 17.6, "."), "18");
    EXPECT_EQ(ValueText(HighFreqProfile(), 37, 17.6, "."), "17.60");
    EXPECT_EQ(ValueText(AdcsProfile(), 0, 17.6, "."), "17.60");
    // ADCS has the ranges 5 to 6 and 26 to 28, so 4 and 29 are the nearest fields outside them.
    EXPECT_EQ(ValueText(AdcsProfile(), 4, 17.6, "."), "17.60");
    EXPECT_EQ(ValueText(AdcsProfile(), 5, 17.6, "."), "18");
    EXPECT_EQ(ValueText(AdcsProfile(), 28, 17.6, "."), "18");
    EXPECT_EQ(ValueText(AdcsProfile(), 29, 17.6, "."), "17.60");
    EXPECT_EQ(ValueText(EpsProfile(), 20, 17.6, "."), "17.60");
    EXPECT_EQ(ValueText(EpsProfile(), 33, 17.6, "."), "18");
}

// The date column gets no form of its own. HighFreq's is field 1, inside a whole-number range; in
// ADCS and EPS it is field 2, outside them.
TEST(ValueTextFormTest, DateFieldShowsItsZeroValueByTheProfile) {
    EXPECT_EQ(ValueText(HighFreqProfile(), HighFreqProfile().DateColumn, 0, "."), "0");
    EXPECT_EQ(ValueText(AdcsProfile(), AdcsProfile().DateColumn, 0, "."), "0.00");
    EXPECT_EQ(ValueText(EpsProfile(), EpsProfile().DateColumn, 0, ","), "0,00");
}

TEST(ValueTextFormTest, FieldsOutsideTheProfileShowTwoDecimals) {
    // HighFreq's value 116 has no field of its own.
    EXPECT_EQ(ValueText(HighFreqProfile(), 116, 5, "."), "5.00");
    // Any index without a field takes the two-decimal form, in line with IsIntegerColumn being
    // false there.
    EXPECT_EQ(ValueText(HighFreqProfile(), -1, 5, "."), "5.00");
}

}  // namespace
}  // namespace kelvra
