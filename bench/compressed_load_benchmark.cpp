// Compressed load benchmark: generates the benchmarks' HighFreq dump (100000 rows in 1 MB
// statements, as dump tools write them), packs it with gzip and zstd (their own tools, default
// levels), and times LoadSqlDump and the streamed CSV export of each copy against the tool's
// own unpacking to /dev/null (`zcat FILE`, `zstdcat FILE`), measured in turns in the same run.
// Goal: a compressed load within 1.3 times the tool's unpacking.
//
// Usage: kelvra_compressed_load_benchmark [ROWS]   (default 100000)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_measures.h"
#include "highfreq_dump_generator.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/streamed_export.h"
#include "kelvra/telemetry_profile.h"

namespace {

namespace fs = std::filesystem;
using bench::CountingListener;
using bench::kMegabyte;
using bench::Median;
using bench::Verdict;

// Odd, so that Median has a true middle: of 9 timings it takes the fifth smallest, and up to four
// slow outliers leave the figure within the range of the others.
constexpr int kRuns = 9;
constexpr double kGoalRatio = 1.3;
// A threshold in binary units, 1048576 bytes: the generator starts a new statement only once the
// current one has reached it, so statements run over by up to one row. The printed MB are decimal
// (1e6).
constexpr std::size_t kStatementBytes = std::size_t{1} << 20;

// Uses the steady clock, which changes to the system time can't move. All that `work` does counts,
// including the release of an earlier result.
double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `arguments` with its output to /dev/null; false when it could not run or failed.
bool Run(std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection takes effect in the child alone; this process keeps its own standard output
    // for the report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The null pointer marks the end of the argument list for posix_spawnp.
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: `child` is waited for only if the spawn succeeded. A status of 0 means a
    // normal exit with code 0; an error code or a signal makes it nonzero.
    return failed == 0 && waitpid(child, &status, 0) == child && status == 0;
}

struct Format {
    const char* Name;
    const char* Suffix;
    std::vector<std::string> Pack;  // the file's path follows
    const char* Unpacker;           // unpacks the file named after it to standard output
};

}  // namespace

int main(int argc, char** argv) {
    // atoll gives 0 for text that isn't a number, so such an argument ends in the usage message
    // too.
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 100000;
    if (rows < 1) {
        std::fprintf(stderr, "usage: %s [ROWS]\n", argv[0]);
        return 2;
    }
    const kelvra::TelemetryProfile& profile = kelvra::HighFreqProfile();
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // files.
    const fs::path folder =
        fs::temp_directory_path() / ("kelvra_compressed_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path dump = folder / "highfreq.sql";
    if (!kelvra::bench::WriteHighFreqDump(dump, rows, kStatementBytes)) return 1;
    const double plainMegabytes = static_cast<double>(fs::file_size(dump)) / kMegabyte;
    std::printf("HighFreq dump: %lld rows in 1 MB statements, %.1f MB\n", rows, plainMegabytes);

    kelvra::RecordStore store(profile);
    kelvra::LoadSummary summary;
    CountingListener listener;
    const auto loadOf = [&](const fs::path& path) {
        // The path is copied into the returned closure, while store, listener and summary are
        // shared by reference: each load leaves its outcome in `summary` for the caller to check.
        return [&, path] {
            listener = CountingListener{};
            // Drops the previous run's result before the next load starts, so that two of them
            // aren't held at once.
            summary = {};
            summary =
                kelvra::LoadSqlDump(profile, store, path.string(), kelvra::kAllDays, listener);
        };
    };
    const auto exportOf = [&](const fs::path& path) {
        return [&, path] {
            kelvra::ExportCsvWhileLoading(
                profile, {.InputPath = path.string(), .OutputPath = (folder / "out.csv").string()});
        };
    };
    // An untimed first load, which sets the row count that the compressed loads must match. The
    // count is copied because the later loads overwrite `summary`.
    loadOf(dump)();
    const int plainStored = summary.RowsStored;
    std::vector<double> plainSeconds;
    for (int run = 0; run < kRuns; ++run) plainSeconds.push_back(SecondsOf(loadOf(dump)));
    std::printf("plain LoadSqlDump                      median %7.1f ms\n",
                Median(plainSeconds) * 1e3);

    // Both tools keep their input (-k), since the second format packs the same dump again and the
    // loads need it; -f lets them overwrite an existing output.
    const std::vector<Format> formats = {
        {"gzip", ".gz", {"gzip", "-k", "-f"}, "zcat"},
        {"zstd", ".zst", {"zstd", "-q", "-k", "-f"}, "zstdcat"},
    };
    bool allMet = true;
    for (const Format& format : formats) {
        std::vector<std::string> pack = format.Pack;
        pack.push_back(dump.string());
        // The tools write beside their input and append the suffix: highfreq.sql becomes
        // highfreq.sql.gz or highfreq.sql.zst.
        const fs::path packed = dump.string() + format.Suffix;
        if (!Run(pack)) {
            std::printf("%s: %s could not run; not measured\n", format.Name, pack[0].c_str());
            // A tool that can't run leaves `allMet` as it is, so a skipped format doesn't fail the
            // benchmark.
            continue;
        }
        std::vector<double> unpackSeconds;
        std::vector<double> loadSeconds;
        std::vector<double> exportSeconds;
        bool complete = true;
        // Taking turns spreads a slow spell of the machine over all three figures rather than one,
        // which keeps their ratios steadier.
        for (int run = 0; run < kRuns; ++run) {
            // This time includes starting the unpacker's process and waiting for its end.
            unpackSeconds.push_back(SecondsOf([&] {
                if (!Run({format.Unpacker, packed.string()})) complete = false;
            }));
            loadSeconds.push_back(SecondsOf(loadOf(packed)));
            // Checked outside the timed work and right after the load, while `summary` still
            // describes it. One bad run marks the whole format incomplete.
            complete = complete && summary.RowsStored == plainStored && summary.FileRead &&
                       !summary.CompressedDataDamaged;
            exportSeconds.push_back(SecondsOf(exportOf(packed)));
        }
        summary = {};
        const double unpack = Median(unpackSeconds);
        const double load = Median(loadSeconds);
        const double exported = Median(exportSeconds);
        // With a median of 100 ms for the unpacker, a load may take up to 130 ms. The export's
        // ratio is printed but has no goal.
        const bool met = load <= kGoalRatio * unpack;
        allMet = allMet && met && complete;
        std::printf(
            "%-5s %.1f MB: %s FILE >/dev/null median %7.1f ms\n"
            "      LoadSqlDump                      median %7.1f ms, %.2f x %s; goal within "
            "%.1f x: %s\n"
            "      streamed CSV export              median %7.1f ms, %.2f x %s\n",
            format.Name, static_cast<double>(fs::file_size(packed)) / kMegabyte, format.Unpacker,
            unpack * 1e3, load * 1e3, load / unpack, format.Unpacker, kGoalRatio, Verdict(met),
            exported * 1e3, exported / unpack, format.Unpacker);
        if (!complete) std::printf("      ERROR: a load did not read every row\n");
    }
    // With an error code, remove_all reports a failure there instead of throwing, so a failed
    // cleanup doesn't change the exit code.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return allMet ? 0 : 1;
}
