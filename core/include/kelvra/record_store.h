// The fixed store of telemetry records: made once at the profile's full capacity, written by
// loads, read by the window and the exports.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "kelvra/large_buffer.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// What ends every timestamp a load stores, after the row's date and time.
inline constexpr std::string_view kTimestampSuffix = " UTC";

// A read-only view of one stored row.
struct TelemetryRecord {
    std::span<const double> Values;  // RecordWidth values
    std::string_view Timestamp;      // "YYYY-MM-DD HH:MM:SS UTC" for a well-formed row
};

class RecordStore {
  public:
    // Longest timestamp a slot keeps: 19 characters of date and time plus " UTC".
    static constexpr std::size_t kMaxTimestampLength = 23;

    // Allocates every slot at once: all values 0, all timestamps empty, RecordCount 0. The
    // memory is not filled up front: a slot reads as zeros and an empty timestamp until it is
    // written, and the system provides its pages when they are first written.
    explicit RecordStore(const TelemetryProfile& profile);

    // The bytes a store of `profile` at full capacity asks for: its values and timestamps.
    static std::size_t BytesNeeded(const TelemetryProfile& profile);

    int Capacity() const { return capacity_; }
    // The slots that have memory of their own: Capacity(), but for a window of the core's
    // streamed export, whose slots share memory.
    int SlotsHeld() const { return held_; }
    int RecordWidth() const { return width_; }

    // Number of viewable slots, 1 .. RecordCount(); always between 0 and Capacity().
    int RecordCount() const { return recordCount_; }
    // Clamps `count` to 0 .. Capacity().
    void SetRecordCount(int count);

    // Whether `slot` names a slot of the store (1 .. Capacity()).
    bool HasSlot(int slot) const { return slot >= 1 && slot <= capacity_; }

    // Slots are numbered from 1. Precondition: HasSlot(slot).
    TelemetryRecord Record(int slot) const;
    double Value(int slot, int index) const {
        return values_[Offset(slot) + static_cast<std::size_t>(index)];
    }
    std::string_view Timestamp(int slot) const;

    // Writing, for the loader. Precondition: HasSlot(slot).
    std::span<double> MutableValues(int slot);
    // Keeps at most kMaxTimestampLength characters.
    void SetTimestamp(int slot, std::string_view timestamp);

  protected:
    // A store of `capacity` slots with memory for `slotsHeld` of them (store/record_window.h).
    RecordStore(const TelemetryProfile& profile, int slotsHeld, int capacity);

  private:
    struct TimestampCell {
        std::array<char, kMaxTimestampLength> Text{};
        unsigned char Length = 0;
    };

    std::size_t ValueCount() const {
        return static_cast<std::size_t>(held_) * static_cast<std::size_t>(width_);
    }
    // Where the memory of `slot` is: its own place, or in a window the place it shares.
    std::size_t Index(int slot) const {
        auto index = static_cast<std::size_t>(slot - 1);
        if (index >= static_cast<std::size_t>(held_)) index %= static_cast<std::size_t>(held_);
        return index;
    }
    std::size_t Offset(int slot) const { return Index(slot) * static_cast<std::size_t>(width_); }

    int capacity_;
    int width_;
    int held_;
    int recordCount_ = 0;
    LargeBuffer<double> values_;
    LargeBuffer<TimestampCell> timestamps_;
};

}  // namespace kelvra
