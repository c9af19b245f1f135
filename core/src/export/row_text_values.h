// Reading the values of a row from its text as the loader reads them, for the rows it may store
// without their values (LoadOptions::ValuesReadFromRowTexts). Internal to the core.
#pragma once

#include <span>
#include <string_view>

namespace kelvra::detail {

// When ScanRowShape takes the row whose text, as the loader reports it, is `rowText` (its "("
// stands just before it), writes the values the loader reads of it into `values` (one per value
// of the row, up to values.size(); 0 for NULL, quoted texts and the values the row does not
// reach) and returns true. Returns false for any other row, touching nothing.
bool ReadRowTextValues(std::string_view rowText, int dateColumn, std::span<double> values);

}  // namespace kelvra::detail
