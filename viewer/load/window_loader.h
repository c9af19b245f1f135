// The window's side of every load, whoever starts it (the open command, a day choice, a drop):
// the busy pointer while the core reads the file, one Dump list line per row read, each new
// day in the day selector's list, and at the end the window's finishing steps. It also keeps
// InputPath, the path loaded last, which the day choice reloads and the exports and the
// screenshot name their files after.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

class QComboBox;

namespace kelvra {

class DayList;
class DumpListModel;
class StatusLine;

class WindowLoader : public QObject {
    Q_OBJECT
  public:
    // Everything passed in must outlive the loader. `daySelector`'s text is the day filter.
    // `decimalSeparator` is the user's, for the numbers of the status line.
    WindowLoader(const TelemetryProfile& profile, RecordStore& store, DumpListModel& dumpLines,
                 DayList& days, const QComboBox& daySelector, StatusLine& statusLine,
                 QString decimalSeparator, QObject* parent = nullptr);

    // The path loaded last; empty until the first file is opened.
    const QString& InputPath() const { return inputPath_; }
    void SetInputPath(const QString& path) { inputPath_ = path; }
    // The day filter of the last load (the day selector's text then); empty before the first.
    const std::string& LastDayFilter() const { return lastDayFilter_; }
    // What the status line adds after a load's own notes, asked for once the finishing steps
    // are done (the limits' count of fields out of range).
    void SetCountNote(std::function<QString()> countNote) { countNote_ = std::move(countNote); }
    // Called with the slot of every record a load stores, as soon as it is stored, while its
    // values are still at hand (the limits' check of each record).
    void SetStoredRecordWatch(std::function<void(int slot)> watch) {
        storedRecordWatch_ = std::move(watch);
    }

    // Loads InputPath through the core with the day selector's current text as the day
    // filter. The pointer is the hourglass until the rows are read; every row read gets its
    // Dump list line (with what became of the row) and offers its day to the day list,
    // whatever the filter; then LoadFinished is emitted, also when the file could not be read.
    // Then the status line says what this load found (LoadStatusText): the path, or why
    // nothing is shown, with its notes.
    LoadSummary LoadInputPath();

  signals:
    // The load has ended and the pointer is normal again: time for the finishing steps
    // (default field, its option, the navigator).
    void LoadFinished();

  private:
    const TelemetryProfile& profile_;
    RecordStore& store_;
    DumpListModel& dumpLines_;
    DayList& days_;
    const QComboBox& daySelector_;
    StatusLine& statusLine_;
    QString decimalSeparator_;
    QString inputPath_;
    std::string lastDayFilter_;
    std::function<QString()> countNote_;
    std::function<void(int slot)> storedRecordWatch_;
};

}  // namespace kelvra
