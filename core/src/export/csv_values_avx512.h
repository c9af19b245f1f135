// The number texts of the CSV export eight values at a time, for processors with AVX-512
// (F, BW, CD, DQ, VL), chosen at run time. Internal to the core.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvra::detail {

// Writes exactly what WriteCsvValues (csv_number_format.h) writes, with the same room and the
// same garbage allowance. Only to be called when HasAvx512CsvValues().
char* WriteCsvValuesAvx512(char* out, const double* values, std::size_t count,
                           std::string_view separator);

// Whether this processor runs WriteCsvValuesAvx512.
bool HasAvx512CsvValues();

}  // namespace kelvra::detail
