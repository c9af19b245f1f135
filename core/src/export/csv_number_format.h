// The number text of the CSV export, written straight into a caller's buffer. Internal to the
// core; CsvNumberText (csv_export.h) is the public face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "export/whole_number_text.h"

namespace kelvra::detail {

// Room for the longest number text, the decimal separator aside: "-1.23456789012345E-308".
inline constexpr std::size_t kNumberTextRoom = 32;

// FormatCsvNumber for what is not a whole number below 10^15: fractions, large and tiny
// values, infinities and nan.
char* FormatFractionalNumber(char* out, double value, std::string_view separator);

// Writes the number text of `value` at `out` and returns its end: "%.15G" with `separator` in
// place of "."; "0" for both zeros; "inf", "-inf", "nan". `out` must have room for
// kNumberTextRoom + separator.size() characters (it may write garbage past the text, within
// that room).
inline char* FormatCsvNumber(char* out, double value, std::string_view separator) {
    const double magnitude = value < 0 ? -value : value;
    if (magnitude < 1e15) {  // false for nan and the infinities
        // Whole numbers, most of a dump's values, fit 15 digits in fixed form.
        const auto whole = static_cast<std::uint64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) {
            // Negative zero too: it is no negative number.
            if (value < 0) *out++ = '-';
            return WriteWholeNumberEightAtATime(out, whole);
        }
    }
    return FormatFractionalNumber(out, value, separator);
}

// Writes the number text of each of the `count` values at `out`, each followed by ";", and
// returns the end. `out` must have room for count * (kNumberTextRoom + separator.size() + 1)
// characters (garbage may be written past the end, within that room).
inline char* WriteCsvValuesPortable(char* out, const double* values, std::size_t count,
                                    std::string_view separator) {
    for (std::size_t index = 0; index < count; ++index) {
        out = FormatCsvNumber(out, values[index], separator);
        *out++ = ';';
    }
    return out;
}

}  // namespace kelvra::detail
