// Viewer benchmark: loads 100000 generated HighFreq records into a main window drawn offscreen
// and times what the user waits for after a click: selecting a field (value panel, chart
// redraw and one render of the window) as bars and as a line, one step of the navigator
// (RefreshNavigator, ShowRecord, the chart's cursor and a render), the chart's cursor moved on
// its own, a click on the bar/line check box, with four fields compared a navigator step and a
// field added or taken away, and Ctrl+Right with limits on every field (to the next record out
// of range, and over every record to the end when there is none). Each is timed with the
// repaint the window makes on screen and with a grab of the whole window.
//
// Usage: kelvra_viewer_benchmark [ROWS]   (default 100000, the HighFreq store's capacity)

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_measures.h"
#include "chart/chart_cursor.h"
#include "chart/field_chart.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "limits/window_limits.h"
#include "limits_for_every_field.h"
#include "navigator/record_links.h"
#include "navigator/record_navigator.h"
#include "open/open_command.h"
#include "platform/qt_viewer_platform.h"

namespace {

using bench::Median;

constexpr int kSelectRuns = 21;
constexpr int kStepRuns = 101;
constexpr int kToggleRuns = 21;
constexpr double kGoalSelectMs = 50;
constexpr double kGoalStepMs = 5;
constexpr double kGoalToggleMs = 50;
constexpr double kGoalFrameMs = 1000.0 / 60;

// A deterministic one-line dump: slow waves with a little noise, whole numbers where the
// table keeps whole numbers, a time stamp 1 s apart.
std::string GenerateDump(const kelvra::TelemetryProfile& profile, int rows) {
    std::string text = "-- generated for the viewer benchmark\n";
    text.reserve(static_cast<std::size_t>(rows) * 600);
    text += profile.StatementPrefix;
    text += ' ';
    unsigned state = 12345;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
    };
    char buffer[64];
    for (int r = 1; r <= rows; ++r) {
        text += r == 1 ? "(" : ",(";
        for (int i = 0; i < profile.RecordWidth; ++i) {
            if (i > 0) text += ',';
            if (i == profile.DateColumn) {
                const int seconds = r % 86400;
                std::snprintf(buffer, sizeof buffer, "'2017-08-%02d %02d:%02d:%02d'", 1 + r / 86400,
                              seconds / 3600, seconds / 60 % 60, seconds % 60);
            } else if (profile.IsIntegerColumn(i)) {
                std::snprintf(buffer, sizeof buffer, "%d", (r * (i + 1)) % 997);
            } else {
                const double value = 100 * std::sin(r / (50.0 + i)) + 10 * noise() + i;
                std::snprintf(buffer, sizeof buffer, "%.6f", value);
            }
            text += buffer;
        }
        text += ')';
    }
    text += ";\n";
    return text;
}

// How the window's picture is brought up to date after an action: the way it happens on
// screen (the window repaints what changed, into its backing store), or a grab that paints the
// whole window into an image.
enum class Render { Repaint, WholeWindowGrab };

// Times `action` followed by one render, `runs` times; returns milliseconds.
std::vector<double> Time(QWidget& window, Render render, int runs,
                         const std::function<void(int)>& action) {
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        action(run);
        if (render == Render::Repaint) {
            QApplication::processEvents();
        } else if (window.grab().isNull()) {
            std::fprintf(stderr, "render failed\n");
        }
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return samples;
}

void Report(const char* what, Render render, const std::vector<double>& samples, double goal) {
    const double median = Median(samples);
    std::printf(
        "%-30s %-12s median %7.2f ms  (min %6.2f, max %6.2f, %3zu runs)  goal <= %2g ms: %s\n",
        what, render == Render::Repaint ? "repaint" : "window grab", median,
        *std::min_element(samples.begin(), samples.end()),
        *std::max_element(samples.begin(), samples.end()), samples.size(), goal,
        median <= goal ? "met" : "MISSED");
}

// Runs and reports `action` with each way of rendering.
void Measure(QWidget& window, const char* what, int runs, double goal,
             const std::function<void(int)>& action) {
    for (Render render : {Render::Repaint, Render::WholeWindowGrab}) {
        Report(what, render, Time(window, render, runs, action), goal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const kelvra::TelemetryProfile& profile = kelvra::HighFreqProfile();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("highfreq.sql"));
    {
        const std::string dump = GenerateDump(profile, rows);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(dump.data(), static_cast<qint64>(dump.size())) !=
                static_cast<qint64>(dump.size())) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("generated %d HighFreq rows, %.1f MB\n", rows, dump.size() / 1e6);
    }

    // Limits on every field, from the values the window is about to show.
    kelvra::RecordStore store(profile);
    {
        bench::CountingListener quiet;
        kelvra::LoadSqlDump(profile, store, path.toStdString(), kelvra::kAllDays, quiet);
        QFile limits(folder.filePath(QStringLiteral("limits.ini")));
        const std::string text =
            kelvra::bench::LimitsForEveryField(profile, store, store.RecordCount(), 0.001);
        if (!limits.open(QIODevice::WriteOnly) ||
            limits.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(limits.fileName()));
            return 1;
        }
    }
    kelvra::QtViewerPlatform platform;
    kelvra::MainWindow window(profile, store, platform, folder.path(), QStringLiteral("."));
    window.show();
    QApplication::processEvents();

    QElapsedTimer loadTimer;
    loadTimer.start();
    window.Opener().OpenFiles({path});
    const QImage first = window.grab().toImage();
    std::printf("load incl. default selection and first render: %.0f ms, %d records, %dx%d\n",
                static_cast<double>(loadTimer.nsecsElapsed()) / 1e6, store.RecordCount(),
                first.width(), first.height());
    QApplication::processEvents();

    QCheckBox* bars = window.Chart().BarsCheck();
    // Fields of the two-decimal kind and whole-number kind, one after another.
    auto selectSome = [&window](int run) { window.SelectField(15 + (run * 7) % 100); };

    bars->setChecked(true);
    Measure(window, "SelectField, bars", kSelectRuns, kGoalSelectMs, selectSome);
    bars->setChecked(false);
    Measure(window, "SelectField, line", kSelectRuns, kGoalSelectMs, selectSome);

    QScrollBar* navigator = window.Navigator().ScrollBar();
    navigator->setValue(1);
    Measure(window, "navigator step", kStepRuns, kGoalStepMs,
            [navigator](int) { navigator->triggerAction(QAbstractSlider::SliderSingleStepAdd); });

    // For reference: the render alone, with nothing changed (a whole-window grab repaints every
    // control, whatever changed).
    Measure(window, "render alone (reference)", kStepRuns, kGoalStepMs, [](int) {});

    // The cursor alone, over both styles of chart, on the step's goal.
    kelvra::ChartCursor& cursor = window.Links().Cursor();
    const int count = store.RecordCount();
    for (bool asBars : {true, false}) {
        bars->setChecked(asBars);
        Measure(window, asBars ? "chart cursor move, bars" : "chart cursor move, line", kStepRuns,
                kGoalStepMs, [&cursor, count](int run) {
                    cursor.Mark(1 + (run * 997) % std::max(count, 1), count);
                });
    }

    window.SelectField(profile.DefaultField);
    Measure(window, "Check1 toggle", kToggleRuns, kGoalToggleMs,
            [bars](int) { bars->setChecked(!bars->isChecked()); });

    // Four fields: the selected one and three added.
    kelvra::FieldChart& chart = window.Chart();
    for (bool asBars : {true, false}) {
        bars->setChecked(asBars);
        chart.ClearAddedFields();
        for (int field : {20, 45, 70}) chart.ToggleAddedField(field);
        navigator->setValue(1);
        Measure(
            window, asBars ? "navigator step, 4 fields, bars" : "navigator step, 4 fields, line",
            kStepRuns, kGoalStepMs,
            [navigator](int) { navigator->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    }
    // A fourth field added, then taken away again: each run draws the chart anew.
    chart.ToggleAddedField(70);
    Measure(window, "add or remove a 4th field", kToggleRuns, kGoalSelectMs,
            [&chart](int) { chart.ToggleAddedField(70); });

    // Ctrl+Right on the navigator: to the next record out of range, back to record 1 at the end.
    kelvra::WindowLimits& limits = window.FieldLimits();
    std::printf("limits on every field: %zu excursions (%s)\n", limits.Excursions().size(),
                qPrintable(limits.StatusNote()));
    navigator->setFocus();
    const auto ctrlRight = [navigator](int) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
        QApplication::sendEvent(navigator, &press);
    };
    navigator->setValue(1);
    Measure(window, "Ctrl+Right, next out of range", kStepRuns, kGoalFrameMs, [&](int run) {
        if (navigator->value() == navigator->maximum()) navigator->setValue(1);
        ctrlRight(run);
    });
    // The longest answer: a field whose values all stay inside, scanned from record 1 to the end.
    const QString wide = folder.filePath(QStringLiteral("wide-limits.ini"));
    {
        QFile file(wide);
        const std::string_view name = profile.FieldNames[profile.DefaultField];
        const QByteArray text =
            "[" +
            QByteArray(profile.TableName.data(), static_cast<qsizetype>(profile.TableName.size())) +
            "]\n" + QByteArray(name.data(), static_cast<qsizetype>(name.size())) +
            " = -1e300, -1e299, 1e299, 1e300\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return 1;
    }
    limits.ReadFile(wide, true);
    limits.Evaluate();
    window.SelectField(profile.DefaultField);
    Measure(window, "Ctrl+Right, none to the end", kStepRuns, kGoalFrameMs, [&](int run) {
        navigator->setValue(1);
        ctrlRight(run);
    });
    return 0;
}
