/*
 * Counts the calling thread's affinity mask on Linux; elsewhere, or on failure, asks the standard
 * library.
 */
#include "system/usable_cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace kelvra::detail {

int UsableCores() {
#if defined(__linux__)
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
#endif
    // hardware_concurrency() may return 0 for unknown, which becomes 1.
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace kelvra::detail
