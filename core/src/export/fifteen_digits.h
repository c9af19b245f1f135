// Laying out a number's fifteen significant digits as "%.15G" writes them, for the CSV
// export's number texts, one value at a time and eight at a time. Internal to the core.
#pragma once

#include <cstring>
#include <string_view>

namespace kelvra::detail {

// Writes `separator` at `out`; returns its end.
inline char* WriteSeparator(char* out, std::string_view separator) {
    if (separator.size() == 1) {
        *out = separator[0];
        return out + 1;
    }
    std::memcpy(out, separator.data(), separator.size());
    return out + separator.size();
}

// Powers of ten from 10^kLowestFifteenDigitExponent to 10^15, the negative ones rounded: the
// bounds of the decimal exponents that the fifteen-digit road takes.
inline constexpr int kLowestFifteenDigitExponent = -7;
inline constexpr double kFifteenDigitPowersOfTen[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                                      1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                      1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// How near a whole number the value times 10^(14 - exponent) must be for that whole number to
// be its fifteen digits rounded (see FindFifteenDigits in csv_number_format.cpp).
inline constexpr double kRoundingMargin = 0.4375;

// Copies 16 characters: one move, whatever part of them is needed.
inline void CopySixteen(char* out, const char* text) {
    std::memcpy(out, text, 16);
}

// Lays out the fifteen digit characters at `text` (readable 16 characters on from each of
// them), whose last digit that is not 0 has index `last` and whose first digit has the
// decimal exponent `exponent` (-7 to 14): in fixed form for exponents -4 to 14, else as
// d.dddE-0X. Returns the end; writes up to 16 characters past it.
inline char* WriteFifteenDigits(char* out, const char* text, int last, int exponent,
                                std::string_view separator) {
    if (exponent >= 0) {
        CopySixteen(out, text);  // the zeros of a whole number up to the exponent too
        out += exponent + 1;
        if (last <= exponent) return out;
        out = WriteSeparator(out, separator);
        CopySixteen(out, text + exponent + 1);
        return out + (last - exponent);
    }
    if (exponent >= -4) {
        *out++ = '0';
        out = WriteSeparator(out, separator);
        std::memset(out, '0', 4);
        out += -exponent - 1;
        CopySixteen(out, text);
        return out + last + 1;
    }
    *out++ = text[0];
    if (last > 0) {
        out = WriteSeparator(out, separator);
        CopySixteen(out, text + 1);
        out += last;
    }
    std::memcpy(out, "E-0", 3);
    out[3] = static_cast<char>('0' - exponent);
    return out + 4;
}

}  // namespace kelvra::detail
