// The number text of the CSV export, written straight into a caller's buffer. Internal to the
// core; CsvNumberText (csv_export.h) is the public face.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvra::detail {

// Room for the longest number text, the decimal separator aside: "-1.23456789012345E-308".
inline constexpr std::size_t kNumberTextRoom = 32;

// Writes the number text of `value` at `out` and returns its end: "%.15G" with `separator` in
// place of "."; "0" for both zeros; "inf", "-inf", "nan". `out` must have room for
// kNumberTextRoom + separator.size() characters.
char* FormatCsvNumber(char* out, double value, std::string_view separator);

}  // namespace kelvra::detail
