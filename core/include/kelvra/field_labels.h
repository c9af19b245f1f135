// Writing the profile's field names and units into the window's field grid.
#pragma once

#include <string_view>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Receives the texts of the grid's name and unit cells. The window implements it; a cell it
// can't write is simply left as it was.
class FieldLabelSink {
  public:
    virtual ~FieldLabelSink() = default;
    virtual void SetFieldName(int field, std::string_view name) = 0;
    virtual void SetFieldUnit(int field, std::string_view unit) = 0;
};

// Sets the store's RecordCount to 0 (its records stay untouched), then hands the sink every
// field's name in field order, then the unit of every field that has one, in field order.
// Fields without a unit get no SetFieldUnit call.
void InitFieldLabels(const TelemetryProfile& profile, FieldLabelSink& sink, RecordStore& store);

}  // namespace kelvra
