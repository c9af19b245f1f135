/*
 * Keeps the list of fields compared beside the selected one and gives each a colour slot at the
 * moment it is added. Removing a field frees its slot and leaves the slots of the others alone, so
 * their colours do not change.
 */
#include "chart/compare_fields.h"

#include <algorithm>
#include <array>

namespace kelvra {

CompareFields::Change CompareFields::Toggle(int field, int selected) {
    if (field == selected) return Change::Selected;
    const auto found = std::find_if(added_.begin(), added_.end(),
                                    [field](const Added& added) { return added.Field == field; });
    if (found != added_.end()) {
        added_.erase(found);
        return Change::Removed;
    }
    if (static_cast<int>(added_.size()) >= kMaxFields - 1) return Change::Full;
    // The lowest free slot: with 0 and 2 taken, the new field gets 1. At most two fields are
    // listed here, so the search ends at 2 or below, inside the colour table.
    int slot = 0;
    while (std::any_of(added_.begin(), added_.end(),
                       [slot](const Added& added) { return added.Slot == slot; })) {
        ++slot;
    }
    added_.push_back({field, slot});
    return Change::Added;
}

void CompareFields::Clear() {
    added_.clear();
}

void CompareFields::KeepFor(int selected, int fieldCount) {
    std::erase_if(added_, [&](const Added& added) {
        return added.Field == selected || added.Field < 0 || added.Field >= fieldCount;
    });
}

bool CompareFields::Contains(int field) const {
    return std::any_of(added_.begin(), added_.end(),
                       [field](const Added& added) { return added.Field == field; });
}

QColor CompareFields::ColourOf(int slot) {
    // Green, purple and teal-grey; they differ in lightness too, for greyscale prints.
    static const std::array<QColor, kMaxFields - 1> kColours = {
        QColor(0, 140, 60), QColor(140, 40, 160), QColor(90, 90, 90)};
    return kColours[static_cast<std::size_t>(std::clamp(slot, 0, kMaxFields - 2))];
}

}  // namespace kelvra
