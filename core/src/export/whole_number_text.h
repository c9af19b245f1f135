// The digits of whole numbers, written two at a time. Internal to the core.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvra::detail {

// "00" to "99": two digits of a whole number at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Powers of ten as whole numbers, 10^0 to 10^19.
inline constexpr std::uint64_t kWholePowersOfTen[] = {1ULL,
                                                      10ULL,
                                                      100ULL,
                                                      1000ULL,
                                                      10000ULL,
                                                      100000ULL,
                                                      1000000ULL,
                                                      10000000ULL,
                                                      100000000ULL,
                                                      1000000000ULL,
                                                      10000000000ULL,
                                                      100000000000ULL,
                                                      1000000000000ULL,
                                                      10000000000000ULL,
                                                      100000000000000ULL,
                                                      1000000000000000ULL,
                                                      10000000000000000ULL,
                                                      100000000000000000ULL,
                                                      1000000000000000000ULL,
                                                      10000000000000000000ULL};

// How many digits `number` has (1 for 0).
inline int DigitCount(std::uint64_t number) {
    // log10 of the highest bit, which is the count or one less.
    const int guess = ((64 - std::countl_zero(number | 1)) * 1233) >> 12;
    return guess + ((number | 1) >= kWholePowersOfTen[guess] ? 1 : 0);
}

// Writes the last `count` digits of `number` at `out`, leading zeros included, two at a time;
// returns their end.
inline char* WriteDigits(char* out, std::uint64_t number, int count) {
    char* p = out + count;
    while (p - out >= 2) {
        p -= 2;
        std::memcpy(p, kDigitPairs + static_cast<std::size_t>(number % 100) * 2, 2);
        number /= 100;
    }
    if (p != out) *out = static_cast<char>('0' + number % 10);
    return out + count;
}

// Writes the digits of `number` at `out`; returns their end.
inline char* WriteWholeNumber(char* out, std::uint64_t number) {
    return WriteDigits(out, number, DigitCount(number));
}

// The eight decimal digits of `number` (below 10^8), leading zeros included, as the values 0
// to 9 of the eight bytes of a word, the first digit in its lowest byte. All eight are worked
// out at once, with no division and no branch: the number is split into two halves of four
// digits, each half into two pairs and each pair into two digits, every split a multiplication
// by a scaled reciprocal in lanes of the word that the products never overflow.
inline std::uint64_t EightDigitValues(std::uint64_t number) {
    const std::uint64_t firstFour = (number * 109951163) >> 40;  // number / 10^4
    std::uint64_t lanes = firstFour | ((number - firstFour * 10000) << 32);
    const std::uint64_t firstPairs = ((lanes * 10486) >> 20) & 0x0000007F0000007F;  // / 100
    lanes = firstPairs | ((lanes - firstPairs * 100) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // / 10
    return tens | ((lanes - tens * 10) << 8);
}

// "0" in each byte: turns EightDigitValues into text.
inline constexpr std::uint64_t kZeroCharacters = 0x3030303030303030;

// Stores the eight bytes of `word` at `out`, its lowest byte first.
inline void StoreEight(char* out, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
}

// Writes the digits of `number` (below 10^16) at `out` and returns their end, as
// WriteWholeNumber does, but eight digits at a time: it may write up to 8 characters of
// garbage past the end, which `out` must have room for.
inline char* WriteWholeNumberEightAtATime(char* out, std::uint64_t number) {
    if (number >= 100000000) {
        const std::uint64_t high = number / 100000000;
        out = WriteWholeNumberEightAtATime(out, high);
        StoreEight(out, EightDigitValues(number - high * 100000000) + kZeroCharacters);
        return out + 8;
    }
    const int count = DigitCount(number);
    // The leading zeros are the lowest bytes: shifted out.
    StoreEight(out, (EightDigitValues(number) + kZeroCharacters) >> (8 * (8 - count)));
    return out + count;
}

}  // namespace kelvra::detail
