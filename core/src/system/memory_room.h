// How much more memory this process can fill without the machine, or its own limits, running
// short. Internal to the core.
#pragma once

#include <cstdint>

namespace kelvra::detail {

struct MemoryRoom {
    // Memory the machine has available without swapping (MemAvailable), or less where a
    // control group limits the process's memory. Bytes.
    std::uint64_t Physical = 0;
    // Address space left under the process's limits of it (RLIMIT_AS on all of it, RLIMIT_DATA
    // on its data); UINT64_MAX without a limit. Bytes.
    std::uint64_t AddressSpace = 0;
};

// The room as it is now. Never throws; what can't be found out limits nothing.
MemoryRoom MeasureMemoryRoom();

}  // namespace kelvra::detail
