// Load benchmark: generates a large one-line HighFreq dump (the same bytes on every run) and
// times how fast LoadSqlDump reads it, on one core and on all the process may use, how much
// memory that takes, and how long the CSV export of the records takes. Each figure stands
// beside the time of `cat` of the same file, measured in the same run, turn about with it,
// and the ratio between the two.
//
// Usage: kelvra_load_benchmark [ROWS]   (default 100000, the HighFreq store's capacity)

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include <thread>
#include <vector>

#include "bench_measures.h"
#include "highfreq_dump_generator.h"
#include "kelvra/csv_export.h"
#include "kelvra/dump_text.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/streamed_export.h"
#include "kelvra/telemetry_profile.h"

namespace {

using bench::CountingListener;
using bench::kMegabyte;
using bench::PeakMegabytes;
using bench::Verdict;

namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr int kCsvRuns = 7;
constexpr double kGoalOneCoreMegabytesPerSecond = 1000;
constexpr double kGoalAllCoresMegabytesPerSecond = 1800;
constexpr double kGoalMemoryMarginMegabytes = 64;
constexpr std::size_t kStatementBytes = std::size_t{1} << 20;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return SecondsSince(start);
}

extern "C" char** environ;

// Runs `cat path` as a process of its own with its output going to /dev/null; returns the
// seconds it took from start to end, or a negative number when it could not run.
double CatSeconds(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat";
    std::string file = path;
    char* arguments[] = {cat, file.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "cat", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || status != 0) return -1;
    return SecondsSince(start);
}

// Keeps the process, and the threads it starts, on the one core it runs on, until dropped.
class OneCore {
  public:
    OneCore() {
        sched_getaffinity(0, sizeof previous_, &previous_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof previous_, &previous_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

  private:
    cpu_set_t previous_{};
};

// A figure and the `cat` of the same file, measured turn about, as medians.
struct Comparison {
    double Seconds = 0;
    double CatSeconds = 0;
};

Comparison MeasureAgainstCat(int runs, const std::string& catPath,
                             const std::function<void()>& work) {
    std::vector<double> seconds;
    std::vector<double> catSeconds;
    for (int run = 0; run < runs; ++run) {
        catSeconds.push_back(CatSeconds(catPath));
        seconds.push_back(SecondsOf(work));
    }
    return {bench::Median(seconds), bench::Median(catSeconds)};
}

void PrintComparison(const char* what, Comparison figure, double megabytes) {
    std::printf("%-34s median %7.1f ms %6.0f MB/s | cat %6.1f ms %6.0f MB/s | ratio %5.2f\n", what,
                figure.Seconds * 1e3, megabytes / figure.Seconds, figure.CatSeconds * 1e3,
                megabytes / figure.CatSeconds, figure.Seconds / figure.CatSeconds);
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

    if (CatSeconds(dump.string()) < 0) {
        std::fprintf(stderr, "cat could not run\n");
        return 1;
    }

    kelvra::RecordStore store(profile);
    const double storeMegabytes = static_cast<double>(store.Capacity()) *
                                  (static_cast<double>(store.RecordWidth()) * sizeof(double) +
                                   kelvra::RecordStore::kMaxTimestampLength + 1) /
                                  kMegabyte;
    const double memoryBeforeLoads = PeakMegabytes();

    kelvra::LoadSummary summary;
    CountingListener listener;
    const auto load = [&] {
        listener = CountingListener{};
        summary = {};  // lets go of the previous run's text before the next one is read
        summary = kelvra::LoadSqlDump(profile, store, dump.string(), kelvra::kAllDays, listener);
    };
    load();  // the store's pages are the system's from here on, as in a viewer's later loads
    Comparison oneCore;
    {
        OneCore pinned;
        oneCore = MeasureAgainstCat(kRuns, dump.string(), load);
    }
    const Comparison allCores = MeasureAgainstCat(kRuns, dump.string(), load);
    summary.Text.reset();
    const std::int64_t rowsReported = listener.Rows;
    const kelvra::LoadSummary oneLine = summary;

    // The same rows as dump tools write them: statements of about 1 MB, and one row a
    // statement (--skip-extended-insert). The store holds what the one-line dump's loads left
    // in it.
    struct Split {
        Comparison Times;
        double Megabytes = 0;
        bool Complete = false;
    };
    const auto measureSplit = [&](const char* name, std::size_t statementBytes) {
        Split split;
        const fs::path splitDump = folder / name;
        if (!kelvra::bench::WriteHighFreqDump(splitDump, rows, statementBytes)) return split;
        split.Megabytes = static_cast<double>(fs::file_size(splitDump)) / kMegabyte;
        const auto loadSplit = [&] {
            listener = CountingListener{};
            summary = {};
            summary =
                kelvra::LoadSqlDump(profile, store, splitDump.string(), kelvra::kAllDays, listener);
        };
        split.Times = MeasureAgainstCat(kRuns, splitDump.string(), loadSplit);
        split.Complete = listener.Rows == rows && summary.RowsStored == oneLine.RowsStored;
        summary.Text.reset();
        return split;
    };
    const Split megabyteStatements = measureSplit("highfreq_statements.sql", kStatementBytes);
    const Split rowStatements = measureSplit("highfreq_row_statements.sql", 1);
    PrintComparison("LoadSqlDump (all days), one core", oneCore, fileMegabytes);
    PrintComparison("LoadSqlDump (all days), all cores", allCores, fileMegabytes);
    PrintComparison("  the same in 1 MB statements", megabyteStatements.Times,
                    megabyteStatements.Megabytes);
    PrintComparison("  the same, one row a statement", rowStatements.Times,
                    rowStatements.Megabytes);

    // mariadb-dump --complete-insert: every statement names its columns. Measured in turns
    // with the default form, both in 1 MB statements.
    {
        const fs::path defaultDump = folder / "highfreq_statements.sql";
        const fs::path completeDump = folder / "highfreq_complete_insert.sql";
        if (kelvra::bench::WriteHighFreqDump(completeDump, rows, kStatementBytes,
                                             kelvra::bench::CompleteInsertHead())) {
            std::vector<double> defaultSeconds;
            std::vector<double> completeSeconds;
            bool complete = true;
            const auto loadOf = [&](const fs::path& path) {
                return [&, path] {
                    listener = CountingListener{};
                    summary = {};
                    summary = kelvra::LoadSqlDump(profile, store, path.string(), kelvra::kAllDays,
                                                  listener);
                    complete = complete && summary.RowsStored == oneLine.RowsStored &&
                               summary.StatementsNamingOtherColumns == 0;
                };
            };
            // More runs than elsewhere: the two differ by a few per cent at most.
            for (int run = 0; run < 3 * kRuns; ++run) {
                defaultSeconds.push_back(SecondsOf(loadOf(defaultDump)));
                completeSeconds.push_back(SecondsOf(loadOf(completeDump)));
            }
            summary.Text.reset();
            const double ratio = bench::Median(completeSeconds) / bench::Median(defaultSeconds);
            std::printf(
                "  --complete-insert, 1 MB statements: median %.1f ms against %.1f ms in "
                "the default form, ratio %.3f; goal within 5 %%: %s\n",
                bench::Median(completeSeconds) * 1e3, bench::Median(defaultSeconds) * 1e3, ratio,
                Verdict(ratio <= 1.05));
            if (!complete) std::printf("  ERROR: a --complete-insert load lost rows\n");
        }
    }
    if (!megabyteStatements.Complete || !rowStatements.Complete) {
        std::printf("  ERROR: a load of the statements did not read every row\n");
    }
    std::printf("  rows reported %lld, stored %d, dropped %lld\n",
                static_cast<long long>(rowsReported), oneLine.RowsStored,
                static_cast<long long>(oneLine.RowsDropped));
    const bool complete = rowsReported == rows &&
                          oneLine.RowsStored == std::min<std::int64_t>(rows, store.Capacity());
    if (!complete) std::printf("  ERROR: the load did not read every row\n");
    std::printf("  goal one core >= %.0f MB/s: %s; goal all cores (%d here) >= %.0f MB/s: %s\n",
                kGoalOneCoreMegabytesPerSecond,
                Verdict(fileMegabytes / oneCore.Seconds >= kGoalOneCoreMegabytesPerSecond),
                static_cast<int>(std::thread::hardware_concurrency()),
                kGoalAllCoresMegabytesPerSecond,
                Verdict(fileMegabytes / allCores.Seconds >= kGoalAllCoresMegabytesPerSecond));

    const double peak = PeakMegabytes();
    const double memoryGoal = fileMegabytes + storeMegabytes + kGoalMemoryMarginMegabytes;
    std::printf(
        "peak memory %.1f MB (before the loads %.1f MB); goal: file %.1f + store %.1f "
        "+ %.0f = %.1f MB: %s\n",
        peak, memoryBeforeLoads, fileMegabytes, storeMegabytes, kGoalMemoryMarginMegabytes,
        memoryGoal, peak <= memoryGoal ? "met" : "NOT met");

    const std::string csvInput = (folder / "export.sql").string();
    std::string status;
    const Comparison csv = MeasureAgainstCat(kCsvRuns, dump.string(), [&] {
        status = kelvra::WriteCsvExport(profile, store, store.RecordCount(), csvInput, ".");
    });
    const fs::path csvPath = folder / "export.csv";
    const double csvMegabytes =
        fs::exists(csvPath) ? static_cast<double>(fs::file_size(csvPath)) / kMegabyte : 0.0;
    PrintComparison("WriteCsvExport (MB/s of the dump)", csv, fileMegabytes);
    std::printf("  %s (%.1f MB, %.0f MB/s written)\n", status.c_str(), csvMegabytes,
                csvMegabytes / csv.Seconds);

    // As kelvra_export does it: the load in pieces and the CSV at once, through a window of
    // the store, the numbers read from the row texts by the CSV alone.
    const std::string streamOutput = (folder / "stream.csv").string();
    std::string streamStatus;
    const Comparison streamed = MeasureAgainstCat(kCsvRuns, dump.string(), [&] {
        const kelvra::StreamedExport exported = kelvra::ExportCsvWhileLoading(
            profile, {.InputPath = dump.string(), .OutputPath = streamOutput});
        streamStatus =
            exported.Load.RowsStored == oneLine.RowsStored ? exported.CsvStatus : "rows lost";
    });
    PrintComparison("ExportCsvWhileLoading", streamed, fileMegabytes);
    if (!streamStatus.ends_with(kelvra::kHasBeenWritten)) {
        std::printf("  ERROR: %s\n", streamStatus.c_str());
    }
    std::printf("peak memory after the exports %.1f MB\n", PeakMegabytes());

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return complete && status.ends_with(kelvra::kHasBeenWritten) &&
                   streamStatus.ends_with(kelvra::kHasBeenWritten)
               ? 0
               : 1;
}
