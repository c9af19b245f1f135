// Window load benchmark: opens a one-line HighFreq dump of 100000 rows (about 57 MB) through
// the window's load path, the way a user does (File, "Open SQL File", the file chosen in the
// dialog), until the window shows the Dump list, the day list, the default field's chart and
// record 1, one render included; and compares that with the core's own LoadSqlDump on the same
// file. Then ten day choices in a row, for the memory they add. The window has limits on every
// field (limits_for_every_field.h), which each load checks: by default 0.1 % of each field's
// values leave its yellow range; --outside SHARE sets another share, --no-limits none. Not a
// test: run build/bench/kelvra_window_load_benchmark by hand (in a Release build).
//
// Usage: kelvra_window_load_benchmark [ROWS] [--outside SHARE | --no-limits]
//   (ROWS default 100000, the HighFreq store's capacity)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench_measures.h"
#include "chart/field_chart.h"
#include "dump_list/dump_list_model.h"
#include "highfreq_dump_generator.h"
#include "kelvra/dump_text.h"
#include "kelvra/limits.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "limits/window_limits.h"
#include "limits_for_every_field.h"
#include "load/day_list.h"
#include "navigator/record_navigator.h"
#include "open/open_command.h"
#include "scripted_dialog_platform.h"

namespace {

using bench::CountingListener;
using bench::kMegabyte;
using bench::Median;
using bench::MillisecondsOf;
using bench::PeakMegabytes;
using bench::ResidentMegabytes;
using bench::ScriptedDialogPlatform;
using bench::Verdict;

constexpr int kRuns = 5;
constexpr int kDayChoices = 10;
constexpr double kGoalRatio = 1.3;
constexpr double kGoalMemoryMarginMegabytes = 100;

}  // namespace

int main(int argc, char** argv) {
    std::int64_t rows = 100000;
    bool withLimits = true;
    double outside = 0.001;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--no-limits") {
            withLimits = false;
        } else if (std::string_view(argv[i]) == "--outside" && i + 1 < argc) {
            outside = std::atof(argv[++i]);
        } else {
            rows = std::atoll(argv[i]);
        }
    }
    if (rows < 2) {
        std::fprintf(stderr, "usage: %s [ROWS >= 2] [--outside SHARE | --no-limits]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const kelvra::TelemetryProfile& profile = kelvra::HighFreqProfile();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("highfreq.sql"));
    if (!kelvra::bench::WriteHighFreqDump(path.toStdString(), rows)) return 1;
    const double fileMegabytes =
        static_cast<double>(std::filesystem::file_size(path.toStdString())) / kMegabyte;
    std::printf("HighFreq dump: %lld rows on one line, %.1f MB\n", static_cast<long long>(rows),
                fileMegabytes);
    // The dumps a user opens were written well before. A file changed within the last seconds
    // is compared byte by byte with the kept text at each reload (DumpText::SameFileAs), which
    // is not the case to measure.
    std::this_thread::sleep_for(std::chrono::seconds(kelvra::DumpText::kSettledSeconds + 1));

    kelvra::RecordStore store(profile);
    const double storeMegabytes = static_cast<double>(store.Capacity()) *
                                  (static_cast<double>(store.RecordWidth()) * sizeof(double) +
                                   kelvra::RecordStore::kMaxTimestampLength + 1) /
                                  kMegabyte;
    if (withLimits) {
        CountingListener listener;
        kelvra::LoadSqlDump(profile, store, path.toStdString(), kelvra::kAllDays, listener);
        std::ofstream limitsFile(folder.filePath(QStringLiteral("limits.ini")).toStdString());
        limitsFile << kelvra::bench::LimitsForEveryField(profile, store, store.RecordCount(),
                                                         outside);
    }
    ScriptedDialogPlatform platform;
    kelvra::MainWindow window(profile, store, platform, folder.path(), QStringLiteral("."));
    window.show();
    QApplication::processEvents();
    const double peakBefore = PeakMegabytes();

    // Turn about, so that whatever else the machine does weighs on both alike: the core alone
    // into the same store (the yardstick), then the window's path: the open command (the
    // first time a choice, then Cancel, which loads the chosen file again), its finishing
    // steps and one pass of the event loop, which paints the window.
    std::vector<double> core;
    std::vector<double> windowRuns;
    for (int run = 0; run < kRuns; ++run) {
        CountingListener listener;
        QElapsedTimer timer;
        timer.start();
        kelvra::LoadSqlDump(profile, store, path.toStdString(), kelvra::kAllDays, listener);
        core.push_back(MillisecondsOf(timer));

        platform.Path = run == 0 ? path : QString();
        timer.start();
        window.Opener().Run();
        QApplication::processEvents();
        windowRuns.push_back(MillisecondsOf(timer));
    }
    const double coreMedian = Median(core);
    const double windowMedian = Median(windowRuns);
    const double ratio = windowMedian / coreMedian;
    std::printf(
        "core LoadSqlDump (all days)    median %7.1f ms  (best %.1f, %d runs)\n"
        "window open -> shown           median %7.1f ms  (best %.1f, first %.1f, %d runs)\n"
        "  ratio to the core %.2f; goal <= %.1f: %s\n",
        coreMedian, *std::min_element(core.begin(), core.end()), kRuns, windowMedian,
        *std::min_element(windowRuns.begin(), windowRuns.end()), windowRuns.front(), kRuns, ratio,
        kGoalRatio, Verdict(ratio <= kGoalRatio));

    const kelvra::WindowLimits& limits = window.FieldLimits();
    int limitedFields = 0;
    for (int field = 0; field < limits.Fields().FieldCount(); ++field)
        limitedFields += limits.Fields().Of(field) != nullptr;
    std::printf(
        "  limits on %d of %d fields, %.2g of the values outside yellow: %zu excursions (%s)\n",
        limitedFields, profile.FieldCount, withLimits ? outside : 0.0, limits.Excursions().size(),
        qPrintable(limits.StatusNote().isEmpty() ? QStringLiteral("no limits")
                                                 : limits.StatusNote()));

    auto* status = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    const bool rendered = !window.grab().toImage().isNull();
    const bool complete =
        rendered && window.DumpLines().rowCount() == kRuns * rows && window.Days().Count() >= 1 &&
        window.Chart().PointCount() == std::min<std::int64_t>(rows, store.Capacity()) &&
        window.Navigator().Position() == 1 &&
        status->text() == QStringLiteral("#1 / %1").arg(store.RecordCount());
    std::printf("  Dump list %d lines, %zu days, chart %d points, record box \"%s\"%s\n",
                window.DumpLines().rowCount(), window.Days().Count(), window.Chart().PointCount(),
                qPrintable(status->text()), complete ? "" : "  ERROR: not all shown");

    const double peak = PeakMegabytes();
    const double memoryGoal = 2 * fileMegabytes + storeMegabytes + kGoalMemoryMarginMegabytes;
    std::printf(
        "peak memory %.1f MB (window before the loads %.1f); goal: 2 x file %.1f + store %.1f "
        "+ %.0f = %.1f MB: %s\n",
        peak, peakBefore, fileMegabytes, storeMegabytes, kGoalMemoryMarginMegabytes, memoryGoal,
        Verdict(peak <= memoryGoal));

    // Ten day choices, each a pick from the selector's list.
    QComboBox* selector = window.DaySelector();
    const double residentBefore = ResidentMegabytes();
    const int linesBefore = window.DumpLines().rowCount();
    std::vector<double> dayRuns;
    for (int choice = 0; choice < kDayChoices; ++choice) {
        const int entry = choice % std::max(1, selector->count());
        QElapsedTimer timer;
        timer.start();
        selector->setCurrentIndex(entry);
        emit selector->activated(entry);
        QApplication::processEvents();
        dayRuns.push_back(MillisecondsOf(timer));
    }
    const double residentAfter = ResidentMegabytes();
    // The budget of a line's index entry: 24 bytes (the entry itself takes 16, its container
    // a little more).
    const double indexMegabytes =
        static_cast<double>(window.DumpLines().rowCount() - linesBefore) * 24.0 / kMegabyte;
    const double growth = residentAfter - residentBefore;
    std::printf(
        "%d day choices: median %.1f ms each, %d records in the last; resident memory %.1f -> "
        "%.1f MB, growth %.1f MB\n"
        "  goal: the file text %.1f + the line index %.1f (%d lines) = %.1f MB: %s\n",
        kDayChoices, Median(dayRuns), store.RecordCount(), residentBefore, residentAfter, growth,
        fileMegabytes, indexMegabytes, window.DumpLines().rowCount() - linesBefore,
        fileMegabytes + indexMegabytes, Verdict(growth <= fileMegabytes + indexMegabytes));
    std::printf("Dump list keeps %zu file text(s); peak memory at the end %.1f MB\n",
                window.DumpLines().KeptTextCount(), PeakMegabytes());
    return complete ? 0 : 1;
}
