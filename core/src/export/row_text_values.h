// Reading the values of a row from its text as the loader reads them, for the rows it may store
// without their values (LoadOptions::ValuesReadFromRowTexts, load/load_variants.h). Internal to
// the core.
#pragma once

#include <span>
#include <string_view>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra::detail {

// When ScanRowShape takes the row whose text, as the loader reports it, is `rowText` (its "("
// stands just before it), writes the values the loader reads of it into `values` (one per value
// of the row, up to values.size(); 0 for NULL, quoted texts and the values the row does not
// reach) and returns true. Returns false for any other row, touching nothing.
bool ReadRowTextValues(std::string_view rowText, int dateColumn, std::span<double> values);

// Writes the values of the record that a load stored in `slot` into `values` (RecordWidth of
// them), whether or not the load wrote them into the store: `rowText` must be the text of that
// row as the loader reported it (LoadListener::OnRowRead), still valid, with its "(" before it.
// A row whose values the load may leave out is read from its text just as the load reads it;
// any other row's values are the store's. An empty `rowText` takes the store's.
void ReadStoredValues(const TelemetryProfile& profile, const RecordStore& store, int slot,
                      std::string_view rowText, std::span<double> values);

}  // namespace kelvra::detail
