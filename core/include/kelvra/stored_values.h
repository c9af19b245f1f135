// The values of a stored record, read from its row text: for a load that leaves them out of the
// store (LoadOptions::ValuesReadFromRowTexts).
#pragma once

#include <span>
#include <string_view>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Writes the values of the record that a load stored in `slot` into `values` (RecordWidth of
// them), whether or not the load wrote them into the store: `rowText` must be the text of that
// row as the loader reported it (LoadListener::OnRowRead), still valid, with its "(" before it.
// A row whose values the load may leave out is read from its text just as the load reads it;
// any other row's values are the store's. For a load that wrote every
// value, the result is the store's record all the same. An empty `rowText` takes the store's.
void ReadStoredValues(const TelemetryProfile& profile, const RecordStore& store, int slot,
                      std::string_view rowText, std::span<double> values);

}  // namespace kelvra
