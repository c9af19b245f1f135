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

}  // namespace kelvra::detail
