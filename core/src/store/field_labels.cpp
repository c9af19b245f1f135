#include "kelvra/field_labels.h"

namespace kelvra {

void InitFieldLabels(const TelemetryProfile& profile, FieldLabelSink& sink, RecordStore& store) {
    // Only the count goes: the records stay, out of view, until a load overwrites them.
    store.SetRecordCount(0);
    for (int field = 0; field < profile.FieldCount; ++field) {
        sink.SetFieldName(field, profile.FieldNames[static_cast<std::size_t>(field)]);
    }
    for (int field = 0; field < profile.FieldCount; ++field) {
        const std::string_view unit = profile.UnitOf(field);
        if (!unit.empty()) sink.SetFieldUnit(field, unit);
    }
}

}  // namespace kelvra
