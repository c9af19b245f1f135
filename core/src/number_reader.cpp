#include "kelvra/number_reader.h"

#include <charconv>
#include <limits>

namespace kelvra {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars reports a value outside the double range without a result. Tells overflow from
// underflow by the decimal exponent of the first significant digit.
double OutOfRangeValue(const char* first, const char* last) {
    long long intDigits = 0;
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    const char* p = first;
    for (; p != last && (IsDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            inFraction = true;
        } else if (!seenNonZero && *p == '0') {
            if (inFraction) ++leadingFractionZeros;
        } else {
            seenNonZero = true;
            if (!inFraction) ++intDigits;
        }
        if (seenNonZero && inFraction) break;
    }
    while (p != last && *p != 'e' && *p != 'E') ++p;
    long long exponent = 0;
    if (p != last) {
        ++p;
        bool negative = false;
        if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p != last && IsDigit(*p); ++p) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    const long long magnitude = exponent + (intDigits > 0 ? intDigits : -leadingFractionZeros);
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

NumberReading ReadNumberPrefix(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && (*p == ' ' || *p == '\t')) ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // A number starts with a digit, or with "." and a digit; this also keeps from_chars away
    // from "inf", "nan" and a second sign.
    const bool startsNumber =
        p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
    if (!startsNumber) return {0.0, 0};

    double value = 0.0;
    const auto [next, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) value = OutOfRangeValue(p, next);
    return {negative ? -value : value, static_cast<std::size_t>(next - begin)};
}

}  // namespace kelvra
