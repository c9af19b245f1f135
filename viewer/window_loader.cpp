/*
 * Loads the dump at inputPath_ into the store and keeps the window in step. LoadSqlDump reports to
 * a listener whose handlers fill the Dump list and the day list, switch the wait cursor and, at
 * the end, emit LoadFinished and show a status if rows were dropped. The handlers refer to locals
 * of LoadInputPath, so they must not run after it returns.
 */
#include "window_loader.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

#include "day_list.h"
#include "dump_list_model.h"
#include "status_line.h"
#include "window_load_listener.h"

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
        // Qt stacks override cursors, so each one set needs exactly one restore. The flag keeps
        // the count right when Hide runs at the end of a load and again in the destructor.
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
                           StatusLine& statusLine, QObject* parent)
    : QObject(parent),
      profile_(profile),
      store_(store),
      dumpLines_(dumpLines),
      days_(days),
      daySelector_(daySelector),
      statusLine_(statusLine) {}

LoadSummary WindowLoader::LoadInputPath() {
    // The filter is taken now: a text typed since the last load counts.
    const std::string dayFilter = daySelector_.currentText().toStdString();
    const std::string path = QFile::encodeName(inputPath_).toStdString();
    // A copy, so that the status names the file that was read even if a slot of LoadFinished
    // changes inputPath_.
    const QString loadedPath = inputPath_;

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
        .Finished =
            [this, &busy, &loadedPath](const LoadSummary& summary) {
                dumpLines_.EndFile(summary.Text);
                // Hidden before the signal, so that directly connected slots run with the normal
                // pointer.
                busy.Hide();
                emit LoadFinished();
                const QString capacity = CapacityStatus(loadedPath, summary, store_.Capacity());
                // Comes after the signal, so it replaces a status that such a slot has shown.
                if (!capacity.isEmpty()) statusLine_.Show(capacity, loadedPath);
            },
    });
    LoadSummary summary = LoadSqlDump(profile_, store_, path, dayFilter, listener);
    // The Dump list keeps the text it needs; the rest goes now, not at the next load.
    summary.Text.reset();
    return summary;
}

QString WindowLoader::CapacityStatus(const QString& path, const LoadSummary& summary,
                                     int capacity) {
    // An empty result means no row was dropped. With 1000 stored and 453 dropped the text says
    // "1000 of 1453 rows kept".
    if (summary.RowsDropped <= 0) return {};
    return QStringLiteral("%1: %2 of %3 rows kept; the store holds %4 records")
        .arg(path)
        .arg(summary.RowsStored)
        .arg(summary.RowsStored + summary.RowsDropped)
        .arg(capacity);
}

}  // namespace kelvra
