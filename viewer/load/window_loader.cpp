#include "load/window_loader.h"

#include <utility>

#include <QApplication>
#include <QComboBox>

#include "dump_list/dump_list_model.h"
#include "load/day_list.h"
#include "load/load_status.h"
#include "load/window_load_listener.h"
#include "platform/native_path.h"
#include "widgets/status_line.h"

namespace kelvra {
namespace {

// The hourglass for as long as a load reads, and never longer, even if the load throws.
class BusyPointer {
  public:
    BusyPointer() = default;
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    ~BusyPointer() { Hide(); }

    void Show() {
        if (shown_) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
    void Hide() {
        if (!shown_) return;
        QApplication::restoreOverrideCursor();
        shown_ = false;
    }

  private:
    bool shown_ = false;
};

}  // namespace

WindowLoader::WindowLoader(const TelemetryProfile& profile, RecordStore& store,
                           DumpListModel& dumpLines, DayList& days, const QComboBox& daySelector,
                           StatusLine& statusLine, QString decimalSeparator, QObject* parent)
    : QObject(parent),
      profile_(profile),
      store_(store),
      dumpLines_(dumpLines),
      days_(days),
      daySelector_(daySelector),
      statusLine_(statusLine),
      decimalSeparator_(std::move(decimalSeparator)) {}

LoadSummary WindowLoader::LoadInputPath() {
    // The filter is taken now: a text typed since the last load counts.
    const QString dayText = daySelector_.currentText();
    const std::string dayFilter = dayText.toStdString();
    const std::string path = PathToNative(inputPath_).toStdString();
    const QString loadedPath = inputPath_;
    lastDayFilter_ = dayFilter;

    BusyPointer busy;
    WindowLoadListener listener({
        .Started =
            [this, &busy] {
                busy.Show();
                dumpLines_.BeginFile();
            },
        .RowRead =
            [this](std::int64_t rowNumber, std::string_view rowText, std::string_view dayText) {
                dumpLines_.AppendRow(rowNumber, rowText);
                days_.Add(dayText);
            },
        .Fate =
            [this](std::int64_t rowNumber, RowFate fate, int slot) {
                dumpLines_.SetRowFate(rowNumber, fate, slot);
                if (fate == RowFate::Stored && storedRecordWatch_) storedRecordWatch_(slot);
            },
        .Finished =
            [this, &busy, &loadedPath, &dayText](const LoadSummary& summary) {
                dumpLines_.EndFile(summary.Text);
                busy.Hide();
                emit LoadFinished();
                // This load's own word replaces whatever an earlier one left on the line.
                const QString shownPath = PathForDisplay(loadedPath);
                const QString countNote = countNote_ ? countNote_() : QString();
                statusLine_.Show(LoadStatusText(shownPath, summary, profile_, dayText,
                                                decimalSeparator_, countNote),
                                 shownPath);
            },
    });
    LoadSummary summary = LoadSqlDump(profile_, store_, path, dayFilter, listener);
    // The Dump list keeps the text it needs; the rest goes now, not at the next load.
    summary.Text.reset();
    return summary;
}

}  // namespace kelvra
