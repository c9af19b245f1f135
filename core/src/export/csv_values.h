// The number texts of the CSV export, a run of values at a time: value by value
// (WriteCsvValuesPortable, csv_number_format.h), or eight at a time on processors with AVX-512
// (F, BW, CD, DQ, VL). Internal to the core.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvra::detail {

// Writes the number text of each of the `count` values at `out`, each followed by ";", and
// returns the end: the fastest of the bodies below that this processor runs. `out` must have
// room for count * (kNumberTextRoom + separator.size() + 1) characters (garbage may be written
// past the end, within that room).
char* WriteCsvValues(char* out, const double* values, std::size_t count,
                     std::string_view separator);

// Writes exactly what WriteCsvValuesPortable writes, with the same room and the same garbage
// allowance. Only to be called when Processor().Avx512Numbers.
char* WriteCsvValuesAvx512(char* out, const double* values, std::size_t count,
                           std::string_view separator);

}  // namespace kelvra::detail
