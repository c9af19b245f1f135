// Load benchmark: generates a large one-line HighFreq dump (the same bytes on every run) and
// times how fast LoadSqlDump reads it, how much memory that takes, and how long the CSV
// export of the records takes, next to the time of merely reading the file.
//
// Usage: kelvra_load_benchmark [ROWS]   (default 100000, the HighFreq store's capacity)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_measures.h"
#include "highfreq_dump_generator.h"
#include "kelvra/csv_export.h"
#include "kelvra/dump_text.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

namespace {

using bench::CountingListener;
using bench::kMegabyte;
using bench::PeakMegabytes;

namespace fs = std::filesystem;

constexpr int kLoadRuns = 5;
constexpr int kReadRuns = 5;
constexpr int kCsvRuns = 3;
constexpr double kGoalMegabytesPerSecond = 400;
constexpr double kGoalMemoryMarginMegabytes = 64;
struct Timing {
    double Median;
    double Best;
};

// Runs `work` `runs` times and returns the median and the best time in seconds.
Timing Measure(int runs, const std::function<void()>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front()};
}

void PrintRate(const char* what, Timing timing, double megabytes, std::int64_t rows) {
    std::printf("%-28s median %8.1f ms %8.0f MB/s", what, timing.Median * 1e3,
                megabytes / timing.Median);
    if (rows > 0) std::printf(" %10.0f rows/s", static_cast<double>(rows) / timing.Median);
    std::printf("   best %8.1f ms %8.0f MB/s\n", timing.Best * 1e3, megabytes / timing.Best);
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 100000;
    if (rows < 1) {
        std::fprintf(stderr, "usage: %s [ROWS]\n", argv[0]);
        return 2;
    }
    const kelvra::TelemetryProfile& profile = kelvra::HighFreqProfile();
    const fs::path folder =
        fs::temp_directory_path() / ("kelvra_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path dump = folder / "highfreq.sql";

    if (!kelvra::bench::WriteHighFreqDump(dump, rows)) return 1;
    const double fileMegabytes = static_cast<double>(fs::file_size(dump)) / kMegabyte;
    std::printf("HighFreq dump: %lld rows on one line, %.1f MB (%.0f bytes a row)\n",
                static_cast<long long>(rows), fileMegabytes,
                fileMegabytes * kMegabyte / static_cast<double>(rows));

    // Reading alone: the floor that parsing can come close to but not beat.
    Timing read = Measure(kReadRuns, [&] {
        auto text = kelvra::DumpText::ReadFile(dump.string());
        if (!text->WasRead()) std::exit(1);
    });
    PrintRate("read only (DumpText)", read, fileMegabytes, 0);

    kelvra::RecordStore store(profile);
    const double storeMegabytes = static_cast<double>(store.Capacity()) *
                                  (static_cast<double>(store.RecordWidth()) * sizeof(double) +
                                   kelvra::RecordStore::kMaxTimestampLength + 1) /
                                  kMegabyte;
    const double memoryBeforeLoads = PeakMegabytes();

    kelvra::LoadSummary summary;
    CountingListener listener;
    Timing load = Measure(kLoadRuns, [&] {
        listener = CountingListener{};
        summary = {};  // lets go of the previous run's text before the next one is read
        summary = kelvra::LoadSqlDump(profile, store, dump.string(), kelvra::kAllDays, listener);
    });
    summary.Text.reset();
    PrintRate("LoadSqlDump (all days)", load, fileMegabytes, rows);
    std::printf("  rows reported %lld, stored %d, dropped %lld; %.1f%% of the read-only speed\n",
                static_cast<long long>(listener.Rows), summary.RowsStored,
                static_cast<long long>(summary.RowsDropped), 100.0 * read.Median / load.Median);
    const bool complete = listener.Rows == rows &&
                          summary.RowsStored == std::min<std::int64_t>(rows, store.Capacity());
    if (!complete) std::printf("  ERROR: the load did not read every row\n");
    std::printf("  speed goal %.0f MB/s: %s\n", kGoalMegabytesPerSecond,
                fileMegabytes / load.Median >= kGoalMegabytesPerSecond ? "met" : "NOT met");

    const double peak = PeakMegabytes();
    const double memoryGoal = fileMegabytes + storeMegabytes + kGoalMemoryMarginMegabytes;
    std::printf(
        "peak memory %.1f MB (before the loads %.1f MB); goal: file %.1f + store %.1f "
        "+ %.0f = %.1f MB: %s\n",
        peak, memoryBeforeLoads, fileMegabytes, storeMegabytes, kGoalMemoryMarginMegabytes,
        memoryGoal, peak <= memoryGoal ? "met" : "NOT met");

    const std::string csvInput = (folder / "export.sql").string();
    std::string status;
    Timing csv = Measure(kCsvRuns, [&] {
        status = kelvra::WriteCsvExport(profile, store, store.RecordCount(), csvInput, ".");
    });
    const fs::path csvPath = folder / "export.csv";
    const double csvMegabytes =
        fs::exists(csvPath) ? static_cast<double>(fs::file_size(csvPath)) / kMegabyte : 0.0;
    PrintRate("WriteCsvExport", csv, csvMegabytes, store.RecordCount());
    std::printf("  %s (%.1f MB)\n", status.c_str(), csvMegabytes);
    std::printf("peak memory after the export %.1f MB\n", PeakMegabytes());

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return complete && status.ends_with(kelvra::kHasBeenWritten) ? 0 : 1;
}
