// The grid's side of limits: the value box of a value out of its range in a caution or alarm
// accent, with a tool tip that names the bound crossed ("above red high 8600"), and beside each
// field's name the mark of the worst level its value reaches in the shown records.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "kelvra/limits.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

class FieldGrid;
class LevelBadge;
struct TextAccent;

// The accent of a value box at `level`: dark amber text in a dashed amber frame for caution,
// white text on dark red for alarm, none inside. Neither changes the box's size or its text.
TextAccent AccentOf(LimitLevel level);

class LimitMarks {
  public:
    // The store and the grid must outlive the marks; `decimalSeparator` is the user's.
    LimitMarks(const TelemetryProfile& profile, const RecordStore& store, FieldGrid& grid,
               const std::string& decimalSeparator);
    ~LimitMarks();

    // The limits the marks follow; nullptr for none. Must outlive its use; clears every mark.
    void SetLimits(const Limits* limits);

    // Marks the value boxes as the values of the record in `slot` stand; a slot the store
    // lacks (0 after a load that stored nothing) clears them.
    void ShowRecord(int slot);
    // Marks each field's name with its worst level (Inside: none); an empty list clears them.
    void SetWorstLevels(const std::vector<LimitLevel>& worst);

    LimitLevel BoxLevel(int field) const;
    LimitLevel NameLevel(int field) const;

  private:
    void SetBoxLevel(int field, LimitLevel level, const QString& note);

    const TelemetryProfile& profile_;
    const RecordStore& store_;
    FieldGrid& grid_;
    std::string decimalSeparator_;
    const Limits* limits_ = nullptr;
    std::vector<int> limitedFields_;  // fields with limits and a value box
    std::vector<LimitLevel> boxLevels_;
    std::vector<LevelBadge*> badges_;  // made on first use, owned by their option buttons
};

}  // namespace kelvra
