/*
 * Bounds how far a text may grow: a fixed ceiling first, then, for the machine's limit, fresh
 * measurements as it grows.
 */
#include "load/text_memory_limit.h"

#include <algorithm>

#include "system/memory_room.h"

namespace kelvra::detail {

TextMemoryLimit TextMemoryLimit::OfMachine() {
    const MemoryRoom room = MeasureMemoryRoom();
    TextMemoryLimit limit;
    limit.bytes_ = std::min(room.Physical, room.AddressSpace) / 2;
    limit.availableAtStart_ = room.Physical;
    limit.nextMeasure_ = kMeasureEvery;
    return limit;
}

TextMemoryLimit TextMemoryLimit::Fixed(std::uint64_t bytes) {
    TextMemoryLimit limit;
    limit.bytes_ = bytes;
    return limit;
}

bool TextMemoryLimit::Allows(std::uint64_t bytes) {
    if (bytes > bytes_) return false;
    if (availableAtStart_ == 0 || bytes < nextMeasure_) return true;
    // Counted from the size asked for: a request for 70 MiB measures, and the next measurement
    // comes at 134 MiB.
    nextMeasure_ = bytes + kMeasureEvery;
    return MeasureMemoryRoom().Physical >= availableAtStart_ / 4;
}

}  // namespace kelvra::detail
