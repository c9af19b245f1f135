#include "export/csv_number_format.h"

#include "export/csv_values.h"
#include "export/fifteen_digits.h"
#include "export/whole_number_text.h"
#include "load/number_scan.h"
#include "system/processor.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kelvra::detail {
namespace {

constexpr int kSignificantDigits = 15;

// A value as its significant digits (no trailing zeros) and the decimal exponent of the first.
struct DecimalDigits {
    bool Negative = false;
    char Digits[24] = {};
    int Count = 0;
    int Exponent = 0;

    void StripTrailingZeros() {
        while (Count > 1 && Digits[Count - 1] == '0') --Count;
    }
};

// Parses to_chars' scientific form, "-d.ddde+XX".
DecimalDigits ParseScientific(const char* first, const char* last) {
    DecimalDigits decimal;
    if (*first == '-') {
        decimal.Negative = true;
        ++first;
    }
    while (first != last && *first != 'e') {
        if (*first != '.') decimal.Digits[decimal.Count++] = *first;
        ++first;
    }
    if (first != last) {
        ++first;  // "e"
        if (*first == '+') ++first;
        std::from_chars(first, last, decimal.Exponent);
    }
    decimal.StripTrailingZeros();
    return decimal;
}

// The value rounded to 15 significant digits, as "%.15G" would round it.
DecimalDigits SignificantDigits(double value) {
    DecimalDigits decimal;
    char buffer[40];
    // The shortest text that reads back as the value: within the normal range, when it has no
    // more than 15 digits they are the value rounded to 15 digits (DBL_DIG).
    if (std::fabs(value) >= DBL_MIN) {
        const auto shortest =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        decimal = ParseScientific(buffer, shortest.ptr);
        if (decimal.Count <= kSignificantDigits) return decimal;
    }
    const auto rounded = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    return ParseScientific(buffer, rounded.ptr);
}

char* CopyText(char* out, const char* text, std::size_t length) {
    if (length > 0) std::memcpy(out, text, length);
    return out + length;
}

// Lays the digits out as "%.15G" does: fixed form for exponents -4 to 14, else d.dddE+XX with
// at least two exponent digits.
char* FormatGeneral(char* out, const DecimalDigits& decimal, std::string_view separator) {
    const char* digits = decimal.Digits;
    const int count = decimal.Count;
    const int exponent = decimal.Exponent;
    if (decimal.Negative) *out++ = '-';

    if (exponent < -4 || exponent >= kSignificantDigits) {
        *out++ = digits[0];
        if (count > 1) {
            out = CopyText(out, separator.data(), separator.size());
            out = CopyText(out, digits + 1, static_cast<std::size_t>(count - 1));
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) *out++ = '0';
        return std::to_chars(out, out + 4, magnitude).ptr;
    }
    if (exponent >= 0) {
        const int wholeDigits = exponent + 1;
        if (count <= wholeDigits) {
            out = CopyText(out, digits, static_cast<std::size_t>(count));
            std::memset(out, '0', static_cast<std::size_t>(wholeDigits - count));
            return out + (wholeDigits - count);
        }
        out = CopyText(out, digits, static_cast<std::size_t>(wholeDigits));
        out = CopyText(out, separator.data(), separator.size());
        return CopyText(out, digits + wholeDigits, static_cast<std::size_t>(count - wholeDigits));
    }
    *out++ = '0';
    out = CopyText(out, separator.data(), separator.size());
    std::memset(out, '0', static_cast<std::size_t>(-exponent - 1));
    out += -exponent - 1;
    return CopyText(out, digits, static_cast<std::size_t>(count));
}

// The value rounded to 15 significant digits.
struct FifteenDigits {
    char Text[32] = {};  // the 15 digits, then room for reads of 16 characters from any of them
    int Last = 0;        // the index of the last digit that is not 0
    int Exponent = 0;    // the decimal exponent of the first digit
};

// The decimal exponent of `magnitude`, from 1e-7 up to below 1e15: from its binary exponent,
// which leaves two candidates, and one comparison. Off by one, at worst, for the value nearest
// a negative power of ten; the caller's checks then refuse the digits.
int DecimalExponent(double magnitude) {
    const int binaryExponent =
        static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
    const int low = (binaryExponent * 78913) >> 18;  // floor(binaryExponent * log10(2))
    return low +
           (magnitude >= kFifteenDigitPowersOfTen[low + 1 - kLowestFifteenDigitExponent] ? 1 : 0);
}

// The fifteen significant digits of a positive `magnitude` from 1e-7 up to below 1e15: the
// value rounded to 15 digits, which is what "%.15G" writes, also for a value whose shortest
// text has 16 or 17 digits (a sum or a product stored as a double).
// The product of the value and 10^(14 - exponent) stays below 2^50, so its rounding moves it
// by at most 2^-4. When it lies within 0.4375 of a whole number, the exact product lies within
// less than a half of it: that whole number is the exact product rounded, with no tie to
// break. False for a product nearer a half, which the slower roads take, and for a decimal
// exponent off by one: too low, the product reaches 10^15; too high, which only happens for a
// value within 10^-16 of a negative power of ten, it rounds to 10^14, and so does the value.
// One multiplication and one rounding, where a search over the number of decimals would take
// one step per decimal.
bool FindFifteenDigits(double magnitude, FifteenDigits& digits) {
    if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
    const int exponent = DecimalExponent(magnitude);
    const double scale = kExactPowersOfTen[14 - exponent];  // 10^0 to 10^21, exact
    const double scaled = magnitude * scale;
    const double rounded = (scaled + 0x1p52) - 0x1p52;  // to the nearest whole number
    if (!(rounded >= 1e14 && rounded < 1e15 && std::fabs(scaled - rounded) < kRoundingMargin)) {
        return false;
    }
    const auto whole = static_cast<std::uint64_t>(rounded);
    const std::uint64_t firstSeven = whole / 100000000;
    const std::uint64_t high = EightDigitValues(firstSeven) >> 8;  // its leading 0 shifted out
    const std::uint64_t low = EightDigitValues(whole - firstSeven * 100000000);
    StoreEight(digits.Text, high + kZeroCharacters);
    StoreEight(digits.Text + 7, low + kZeroCharacters);
    // The highest byte that is no 0 digit: adding 0x7F to a digit sets its top bit unless 0.
    constexpr std::uint64_t kTopBits = 0x8080808080808080;
    const std::uint64_t lowNonZero = (low + 0x7F7F7F7F7F7F7F7F) & kTopBits;
    const std::uint64_t highNonZero = (high + 0x7F7F7F7F7F7F7F7F) & kTopBits & ~(0xFFULL << 56);
    digits.Last = lowNonZero != 0 ? 7 + (63 - std::countl_zero(lowNonZero)) / 8
                                  : (63 - std::countl_zero(highNonZero)) / 8;
    digits.Exponent = exponent;
    return true;
}

}  // namespace

char* FormatFractionalNumber(char* out, double value, std::string_view separator) {
    const double magnitude = std::fabs(value);
    FifteenDigits digits;
    if (FindFifteenDigits(magnitude, digits)) {
        *out = '-';
        out += value < 0 ? 1 : 0;
        return WriteFifteenDigits(out, digits.Text, digits.Last, digits.Exponent, separator);
    }
    // Left: values out of that road's range, and those it leaves for a product nearly halfway
    // (none of which has a text of 15 digits or fewer that reads back as it).
    if (std::isnan(value)) return CopyText(out, "nan", 3);
    if (std::isinf(value)) return value < 0 ? CopyText(out, "-inf", 4) : CopyText(out, "inf", 3);
    return FormatGeneral(out, SignificantDigits(value), separator);
}

char* WriteCsvValues(char* out, const double* values, std::size_t count,
                     std::string_view separator) {
    static const auto write =
        Processor().Avx512Numbers ? WriteCsvValuesAvx512 : WriteCsvValuesPortable;
    return write(out, values, count, separator);
}

}  // namespace kelvra::detail
