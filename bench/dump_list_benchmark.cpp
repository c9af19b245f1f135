// Dump list benchmark: how long the Dump list's model takes to take in a large file's rows
// and a list view to show them, and how much memory the lines cost beside the file's text.
// Not a test: run build/bench/kelvra_dump_list_benchmark by hand (in a Release build).
//
// Usage: kelvra_dump_list_benchmark [ROWS [ROW_LENGTH]]   (default 300000 rows of 1200)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bench_measures.h"
#include "dump_list/dump_list_model.h"
#include "kelvra/dump_text.h"
#include "look/window_fonts.h"

namespace {

using bench::kMegabyte;
using bench::PeakMegabytes;
using bench::ResidentMegabytes;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPrefix = "INSERT INTO `HighFreq` VALUES ";

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
// Resident memory now.
// Writes one line holding `rows` rows of `rowLength` characters each, "(" and "," included,
// so that row i starts at kPrefix.size() + i * rowLength. Writing it to a file and reading it
// back keeps a second copy of the text out of the memory figures.
void WriteDump(const fs::path& path, int rows, int rowLength) {
    std::ofstream out(path, std::ios::binary);
    out << kPrefix;
    std::string row;
    for (int i = 1; i <= rows; ++i) {
        row.clear();
        row.push_back('(');
        row += std::to_string(i);
        row += ",'2017-08-30 10:00:00'";
        while (static_cast<int>(row.size()) < rowLength - 2) row += ",1234567";
        row.resize(static_cast<std::size_t>(rowLength - 2), '0');
        row += i == rows ? ");" : "),";
        out << row;
    }
    out << "\n";
}

// Feeds every row of `text` to the model as one load does.
void AppendFile(kelvra::DumpListModel& model, const std::shared_ptr<const kelvra::DumpText>& text,
                int rows, int rowLength) {
    const std::string_view bytes = text->View();
    model.BeginFile();
    for (int i = 0; i < rows; ++i) {
        const std::size_t start = kPrefix.size() + static_cast<std::size_t>(i) * rowLength + 1;
        model.AppendRow(i + 1, bytes.substr(start, static_cast<std::size_t>(rowLength) - 1));
    }
    model.EndFile(text);
}

void ShowAndPaint(QListView& list) {
    QApplication::processEvents();
    list.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int rowLength = argc > 2 ? std::atoi(argv[2]) : 1200;
    if (rows <= 0 || rowLength < 40) {
        std::fprintf(stderr, "usage: %s [ROWS [ROW_LENGTH >= 40]]\n", argv[0]);
        return 2;
    }

    const fs::path path =
        fs::temp_directory_path() / ("kelvra_dump_list_" + std::to_string(getpid()) + ".sql");
    WriteDump(path, rows, rowLength);
    std::shared_ptr<const kelvra::DumpText> text = kelvra::DumpText::ReadFile(path.string());
    fs::remove(path);
    if (!text->WasRead()) {
        std::fprintf(stderr, "could not read the dump: %s\n", text->Error().c_str());
        return 1;
    }
    const double textMegabytes = static_cast<double>(text->View().size()) / kMegabyte;

    kelvra::DumpListModel model;
    QListView list;
    list.setUniformItemSizes(true);
    list.setFont(kelvra::MonospaceFont(8.25));
    list.resize(657, 316);  // the Dump list of the HighFreq window
    model.SetFont(list.font());
    list.setModel(&model);
    list.show();
    ShowAndPaint(list);

    const double residentBefore = ResidentMegabytes();
    const double peakBefore = PeakMegabytes();

    const auto appendStart = Clock::now();
    AppendFile(model, text, rows, rowLength);
    const double appendMs = MillisecondsSince(appendStart);

    const auto showStart = Clock::now();
    ShowAndPaint(list);
    const double showMs = MillisecondsSince(showStart);

    const auto endStart = Clock::now();
    list.scrollToBottom();
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    ShowAndPaint(list);
    const double endMs = MillisecondsSince(endStart);

    const double residentAfterFirst = ResidentMegabytes();

    // A day choice reads the same file again and appends all its rows once more.
    const auto reloadStart = Clock::now();
    WriteDump(path, rows, rowLength);
    std::shared_ptr<const kelvra::DumpText> again = kelvra::DumpText::ReadFile(path.string());
    fs::remove(path);
    const double rereadMs = MillisecondsSince(reloadStart);
    const auto secondStart = Clock::now();
    AppendFile(model, again, rows, rowLength);
    again.reset();
    ShowAndPaint(list);
    const double secondMs = MillisecondsSince(secondStart);
    text.reset();

    const double residentAfter = ResidentMegabytes();
    std::printf("dump list: %d rows of %d characters (text %.1f MB)\n", rows, rowLength,
                textMegabytes);
    std::printf("  append to the model:             %8.1f ms\n", appendMs);
    std::printf("  show in the list view:           %8.1f ms\n", showMs);
    std::printf("  scroll to the last line's end:   %8.1f ms\n", endMs);
    std::printf("  lines: %d, kept texts: %zu, scroll range %d x %d\n", model.rowCount(),
                model.KeptTextCount(), list.horizontalScrollBar()->maximum(),
                list.verticalScrollBar()->maximum());
    std::printf("  resident growth, first file:     %8.1f MB (%.1f bytes a line)\n",
                residentAfterFirst - residentBefore,
                (residentAfterFirst - residentBefore) * kMegabyte / rows);
    std::printf("  same file again (write+read %.0f ms), append and show: %.1f ms\n", rereadMs,
                secondMs);
    std::printf("  resident growth, both files:     %8.1f MB\n", residentAfter - residentBefore);
    std::printf("  peak resident (ru_maxrss):       %8.1f MB (%.1f MB before the lines)\n",
                PeakMegabytes(), peakBefore);
    return 0;
}
