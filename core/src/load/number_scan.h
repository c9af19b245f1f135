// The number reader's fast path, inline for the loader's inner loop. Internal to the core.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvra::detail {

inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight characters as one little-endian word, the first character in the lowest byte.
inline std::uint64_t LoadEight(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// How many of the eight characters of `word`, from the first, are digits (0 to 8).
inline int LeadingDigitCount(std::uint64_t word) {
    const std::uint64_t high = word & 0xF0F0F0F0F0F0F0F0;
    const std::uint64_t shifted = (word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0;
    const std::uint64_t notDigit = (high ^ 0x3030303030303030) | (shifted ^ 0x3030303030303030);
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of the first `count` (1 to 8) digits of `word`.
inline std::uint64_t DigitsValue(std::uint64_t word, int count) {
    std::uint64_t digits = (word - 0x3030303030303030) << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
              (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
             32;
    return digits & 0xFFFFFFFF;
}

// Reads "digits[.digits]" of at most 7 digits on either side, without an exponent, at `p`,
// which must have 16 readable characters after it. Returns false, touching nothing, for any
// other form. The result is exact: the mantissa is below 2^53 and the power of ten exact, so
// one division rounds correctly.
inline bool ReadPlainDecimal(const char* p, double& value, const char*& next) {
    const std::uint64_t integerWord = LoadEight(p);
    const int integerDigits = LeadingDigitCount(integerWord);
    if (integerDigits == 0 || integerDigits == 8) return false;
    std::uint64_t mantissa = DigitsValue(integerWord, integerDigits);
    p += integerDigits;
    int fractionDigits = 0;
    if (*p == '.') {
        const std::uint64_t fractionWord = LoadEight(p + 1);
        fractionDigits = LeadingDigitCount(fractionWord);
        if (fractionDigits == 8) return false;
        if (fractionDigits > 0) {
            mantissa = mantissa * static_cast<std::uint64_t>(kExactPowersOfTen[fractionDigits]) +
                       DigitsValue(fractionWord, fractionDigits);
        }
        p += 1 + fractionDigits;
    }
    if (*p == 'e' || *p == 'E') return false;
    const double m = static_cast<double>(mantissa);
    value = fractionDigits == 0 ? m : m / kExactPowersOfTen[fractionDigits];
    next = p;
    return true;
}

// The general reader, for what ReadPlainDecimal leaves: long mantissas, exponents, numbers near
// the end of the text. `p` starts with a digit, or "." and a digit.
double ReadUnsignedNumberSlow(const char* p, const char* end, const char*& next);

// A number read: its value, and the characters taken (0 when no digit was read).
struct ScannedNumber {
    double Value;
    std::size_t Consumed;
};

// ReadNumberPrefix (kelvra/number_reader.h) on the text from `begin` to `end`.
inline ScannedNumber ScanNumber(const char* begin, const char* end) {
    const char* p = begin;
    while (p != end && (*p == ' ' || *p == '\t')) ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // A number starts with a digit, or with "." and a digit; this also keeps the general
    // reader away from "inf", "nan" and a second sign.
    const bool startsNumber =
        p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
    if (!startsNumber) return {0.0, 0};

    double value = 0.0;
    const char* next = nullptr;
    if (end - p < 16 || !ReadPlainDecimal(p, value, next)) {
        value = ReadUnsignedNumberSlow(p, end, next);
    }
    return {negative ? -value : value, static_cast<std::size_t>(next - begin)};
}

}  // namespace kelvra::detail
