/*
 * Keeps records in two zeroed arrays, values and timestamps, addressed by one slot number. A load
 * fills a slot through MutableValues and SetTimestamp, then sets the total with SetRecordCount.
 * Readers get views into the arrays, not copies, so overwriting a slot changes what they see.
 */
#include "kelvra/record_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kelvra {

RecordStore::RecordStore(const TelemetryProfile& profile)
    : RecordStore(profile, profile.Capacity, profile.Capacity) {}

// held_ is bounded by capacity_, which must therefore be initialized first: slotsHeld 0 with
// capacity 5 holds one slot, with capacity 0 none.
RecordStore::RecordStore(const TelemetryProfile& profile, int slotsHeld, int capacity)
    : capacity_(std::max(capacity, 0)),
      width_(std::max(profile.RecordWidth, 0)),
      held_(std::min(std::max(slotsHeld, 1), capacity_)),
      values_(AllocateZeroed<double>(ValueCount())),
      timestamps_(AllocateZeroed<TimestampCell>(static_cast<std::size_t>(held_))) {
    // All-zero bytes are the value 0.0 and an empty timestamp.
    static_assert(std::numeric_limits<double>::is_iec559);
    static_assert(std::is_trivially_copyable_v<TimestampCell>);
}

std::size_t RecordStore::BytesNeeded(const TelemetryProfile& profile) {
    const auto capacity = static_cast<std::size_t>(std::max(profile.Capacity, 0));
    const auto width = static_cast<std::size_t>(std::max(profile.RecordWidth, 0));
    // Counts the full capacity, even where a store holds fewer slots.
    return capacity * (width * sizeof(double) + sizeof(TimestampCell));
}

void RecordStore::SetRecordCount(int count) {
    recordCount_ = std::clamp(count, 0, capacity_);
}

TelemetryRecord RecordStore::Record(int slot) const {
    return TelemetryRecord{
        std::span<const double>(values_.get() + Offset(slot), static_cast<std::size_t>(width_)),
        Timestamp(slot)};
}

std::string_view RecordStore::Timestamp(int slot) const {
    const TimestampCell& cell = timestamps_[Index(slot)];
    return std::string_view(cell.Text.data(), cell.Length);
}

std::span<double> RecordStore::MutableValues(int slot) {
    return std::span<double>(values_.get() + Offset(slot), static_cast<std::size_t>(width_));
}

void RecordStore::SetTimestamp(int slot, std::string_view timestamp) {
    TimestampCell& cell = timestamps_[Index(slot)];
    const std::size_t length = std::min(timestamp.size(), kMaxTimestampLength);
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (length > 0) std::memcpy(cell.Text.data(), timestamp.data(), length);
    // Bytes of a longer earlier timestamp stay in the cell; Length keeps them out of view.
    cell.Length = static_cast<unsigned char>(length);
}

}  // namespace kelvra
