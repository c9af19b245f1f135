// The number reader's general path, for what the fast path inline in number_scan.h leaves.
#include "load/number_scan.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kelvra::detail {
namespace {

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

// The common case of a dump, a short decimal such as 12, -0.5 or 1.25e-3, read without
// from_chars: a mantissa of at most 2^53 scaled by an exact power of ten up to 1e22 is one
// correctly rounded multiplication or division (Clinger's fast path), so the result is the
// same double. Returns false, touching nothing, when the number needs the general reader.
bool ReadShortDecimal(const char* p, const char* end, double& value, const char*& next) {
    // Digits past 19 may wrap the mantissa around; such numbers go to the general reader.
    std::uint64_t mantissa = 0;
    const char* const integerStart = p;
    for (; p != end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t digitCount = p - integerStart;
    int scale = 0;  // the mantissa's power of ten
    if (p != end && *p == '.') {
        const char* const fractionStart = ++p;
        for (; p != end && IsDigit(*p); ++p) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        }
        digitCount += p - fractionStart;
        scale = -static_cast<int>(p - fractionStart);
    }
    if (digitCount > 19) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negative = false;
        if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q != end && IsDigit(*q)) {
            int exponent = 0;
            for (; q != end && IsDigit(*q); ++q) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            scale += negative ? -exponent : exponent;
            p = q;
        }
    }
    if (mantissa > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
    const double m = static_cast<double>(mantissa);
    value = scale < 0 ? m / kExactPowersOfTen[-scale] : m * kExactPowersOfTen[scale];
    next = p;
    return true;
}

}  // namespace

// Reads the unsigned number at `p`, which starts with a digit or "." and a digit.
double ReadUnsignedNumberSlow(const char* p, const char* end, const char*& next) {
    double value = 0.0;
    if (ReadShortDecimal(p, end, value, next)) return value;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    next = result.ptr;
    if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(p, next);
    return value;
}

}  // namespace kelvra::detail
