// What the benchmarks measure with: memory figures, the median of a set of timings, and a load
// listener that keeps nothing.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "kelvra/sql_dump_loader.h"

namespace bench {

inline constexpr double kMegabyte = 1e6;

// Peak resident memory of the process so far, in MB.
inline double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMegabyte;  // ru_maxrss counts KiB
}

// Resident memory of the process now, in MB.
inline double ResidentMegabytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMegabyte;
}

// The middle one of `samples` (the upper middle for an even count); `samples` is not empty.
inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// How a figure stands against its goal, as the benchmarks print it.
inline const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

// Counts the row events and keeps nothing else, as a batch export does.
class CountingListener : public kelvra::LoadListener {
  public:
    void OnRowRead(std::int64_t, std::string_view rowText, std::string_view) override {
        ++Rows;
        Bytes += rowText.size();
    }
    std::int64_t Rows = 0;
    std::uint64_t Bytes = 0;
};

}  // namespace bench
