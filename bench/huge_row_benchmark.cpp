// Huge row benchmark: an EPS dump of 300 rows whose row 150 holds a quoted text of 100 MB,
// opened through the window's load path the way a user does, against the core's own load of
// the same file; and the peak memory of it all. The Dump list must show that row at once.
// Not a test: run build/bench/kelvra_huge_row_benchmark by hand (in a Release build).
//
// Usage: kelvra_huge_row_benchmark [MEGABYTES]   (default 100, the quoted text's size)

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_measures.h"
#include "dump_list/dump_list_model.h"
#include "grid/field_grid.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "open/open_command.h"
#include "scripted_dialog_platform.h"

namespace {

using bench::CountingListener;
using bench::kMegabyte;
using bench::Median;
using bench::MillisecondsOf;
using bench::PeakMegabytes;
using bench::ScriptedDialogPlatform;
using bench::Verdict;

constexpr int kRows = 300;
constexpr int kHugeRow = 150;
constexpr int kRuns = 3;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalMarginMegabytes = 64;

// Writes an EPS dump of kRows rows, row kHugeRow holding a quoted text of `hugeBytes` bytes.
bool WriteDump(const std::string& path, std::size_t hugeBytes) {
    std::ofstream out(path, std::ios::binary);
    out << "INSERT INTO `EPS` VALUES ";
    for (int row = 1; row <= kRows; ++row) {
        out << (row > 1 ? "," : "") << "(" << row << ",7,'2017-08-30 10:00:00',0,1";
        for (int value = 5; value < 36; ++value) out << "," << row * 10 + value << ".25";
        if (row == kHugeRow) out << ",'" << std::string(hugeBytes, 'x') << "'";
        out << ")";
    }
    out << ";\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    if (megabytes < 1) {
        std::fprintf(stderr, "usage: %s [MEGABYTES >= 1]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("eps_huge_row.sql"));
    if (!WriteDump(path.toStdString(), static_cast<std::size_t>(megabytes) * 1000 * 1000)) {
        return 1;
    }
    const double fileMegabytes =
        static_cast<double>(std::filesystem::file_size(path.toStdString())) / kMegabyte;
    std::printf("EPS dump: %d rows, row %d holds %ld MB of quoted text; %.1f MB in all\n", kRows,
                kHugeRow, megabytes, fileMegabytes);

    kelvra::RecordStore store(profile);
    const double storeMegabytes = static_cast<double>(store.Capacity()) *
                                  (static_cast<double>(store.RecordWidth()) * sizeof(double) +
                                   kelvra::RecordStore::kMaxTimestampLength + 1) /
                                  kMegabyte;
    ScriptedDialogPlatform platform;
    platform.Path = path;
    kelvra::MainWindow window(profile, store, platform, folder.path(), QStringLiteral("."));
    window.show();
    QApplication::processEvents();
    const double peakBefore = PeakMegabytes();

    // Turn about: the core alone (the yardstick), then the open command with its finishing
    // steps and one pass of the event loop, which paints the window with the Dump tab in front.
    QTabWidget* tabs = window.Grid().TabControl();
    for (int page = 0; page < tabs->count(); ++page) {
        if (tabs->widget(page)->isAncestorOf(window.Grid().DumpList())) tabs->setCurrentIndex(page);
    }
    std::vector<double> core;
    std::vector<double> windowRuns;
    for (int run = 0; run < kRuns; ++run) {
        CountingListener listener;
        QElapsedTimer timer;
        timer.start();
        kelvra::LoadSqlDump(profile, store, path.toStdString(), kelvra::kAllDays, listener);
        core.push_back(MillisecondsOf(timer));

        timer.start();
        window.Opener().Run();
        QApplication::processEvents();
        window.Grid().DumpList()->scrollTo(
            window.DumpLines().index(window.DumpLines().rowCount() - kRows + kHugeRow - 1));
        QApplication::processEvents();
        windowRuns.push_back(MillisecondsOf(timer));
    }
    const double ratio = Median(windowRuns) / Median(core);
    std::printf(
        "core LoadSqlDump               median %7.1f ms\n"
        "window open -> shown           median %7.1f ms (first %.1f)\n"
        "  ratio to the core %.2f; goal <= %.1f: %s\n",
        Median(core), Median(windowRuns), windowRuns.front(), ratio, kGoalRatio,
        Verdict(ratio <= kGoalRatio));

    const double peak = PeakMegabytes();
    const double goal = peakBefore + fileMegabytes + storeMegabytes + kGoalMarginMegabytes;
    std::printf(
        "peak memory %.1f MB; goal: window before the loads %.1f + file %.1f + store %.1f + "
        "%.0f = %.1f MB: %s\n",
        peak, peakBefore, fileMegabytes, storeMegabytes, kGoalMarginMegabytes, goal,
        Verdict(peak <= goal));
    const bool complete =
        window.DumpLines().rowCount() == kRuns * kRows && store.RecordCount() == kRows &&
        window.DumpLines().LineText(kHugeRow - 1).endsWith(QStringLiteral("characters)"));
    std::printf("  Dump list %d lines, %d records%s\n", window.DumpLines().rowCount(),
                store.RecordCount(), complete ? "" : "  ERROR: not all shown");
    return complete ? 0 : 1;
}
