// What a double click on a line of the Dump list leads to: the record stored from that line's
// row, or a plain-words reason why the row has no record to show.
#pragma once

#include <QString>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

class DumpListModel;

// Slot > 0: the row's record, which the navigator moves to. Status: what the status line says.
struct DumpRowTarget {
    int Slot = 0;
    QString Status;
};

class DumpRowLocator {
  public:
    // All three must outlive the locator.
    DumpRowLocator(const TelemetryProfile& profile, const RecordStore& store,
                   const DumpListModel& lines);

    // The target of Dump list line `line` (0-based), given the day filter of the last load.
    // A stored row of the last load whose slot is still viewable (1 .. RecordCount) gives its
    // slot and "row R is record S of N". Otherwise Slot is 0 and the status says why: the row
    // belongs to an earlier load, its OBC value is above the row filter's limit, it belongs to
    // another day, it is malformed or cut off, it came past the store's capacity, its record
    // is no longer loaded, or the loader didn't say. A line outside the list gives nothing.
    DumpRowTarget Locate(int line, const std::string& lastDayFilter) const;

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    const DumpListModel& lines_;
};

}  // namespace kelvra
