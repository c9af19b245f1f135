// A window onto the slots of a store, for a reader that takes each record as a load stores it
// (the streamed CSV export): slots 1 .. Capacity() as in any store, but memory for SlotsHeld()
// of them only, so that slot k and slot k + SlotsHeld() share their values and timestamp. A
// load writes a window slot after slot, and the slot k + 1 only after OnRowFate of slot k has
// returned (statement_loop.h): a listener that takes each record there sees it whole. Internal
// to the core.
#pragma once

#include "kelvra/record_store.h"

namespace kelvra::detail {

class RecordWindow : public RecordStore {
  public:
    // Memory for `slotsHeld` slots (at least one, at most `capacity`) of `capacity`.
    RecordWindow(const TelemetryProfile& profile, int slotsHeld, int capacity)
        : RecordStore(profile, slotsHeld, capacity) {}
    RecordWindow(const TelemetryProfile& profile, int slotsHeld)
        : RecordWindow(profile, slotsHeld, profile.Capacity) {}
};

}  // namespace kelvra::detail
