// The constant description of one telemetry table: everything that differs between the
// three viewers. Each program fixes one profile for its whole run and passes it to whatever
// needs it; nothing changes a profile at run time.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kelvra {

// One tab of the field grid that holds field cells: its caption and the range of fields on it.
struct FieldTab {
    std::string_view Caption;
    int FirstField;
    int LastField;
};

// Rows of an all-days load are stored only when the value at `ValueIndex` reads at most
// `MaxValue` (the on-board computer's "OBC" number in the ADCS and EPS tables).
struct RowFilterRule {
    int ValueIndex;
    double MaxValue;
    bool Accepts(double value) const { return !(value > MaxValue); }
};

// The most values a record of any profile holds: what the export reads of a row into memory
// of its own (csv_line_formatter.h).
inline constexpr int kMaxRecordWidth = 256;

struct TelemetryProfile {
    std::string_view TableName;
    std::string_view StatementPrefix;  // e.g. "INSERT INTO `EPS` VALUES"
    std::string_view WindowTitle;
    std::vector<FieldTab> FieldTabs;  // tabs with field cells, in tab order ("Dump" follows)
    int FieldCount;                   // fields 0 .. FieldCount-1 have a name and grid cells
    std::vector<std::string_view> FieldNames;  // FieldCount entries
    std::vector<std::string_view> Units;       // FieldCount entries, mostly empty
    std::vector<bool> IntegerColumns;          // FieldCount entries: shown as a whole number
    int RecordWidth;  // values held by one record (may exceed FieldCount; kMaxRecordWidth at most)
    int Capacity;     // records the store holds
    int DateColumn;   // index of the row's quoted date and time
    std::optional<RowFilterRule> RowFilter;
    int DefaultField;  // selected after every load

    bool IsIntegerColumn(int field) const {
        return field >= 0 && field < static_cast<int>(IntegerColumns.size()) &&
               IntegerColumns[field];
    }
    // The field's unit, or the empty text for fields without one or outside the profile.
    std::string_view UnitOf(int field) const {
        return field >= 0 && field < static_cast<int>(Units.size()) ? Units[field]
                                                                    : std::string_view{};
    }
};

// The three tables of the ground station's database.
const TelemetryProfile& HighFreqProfile();
const TelemetryProfile& AdcsProfile();
const TelemetryProfile& EpsProfile();

// Looks a profile up by its lower-case short name ("highfreq", "adcs", "eps");
// returns nullptr for any other text.
const TelemetryProfile* FindProfile(std::string_view shortName);

}  // namespace kelvra
