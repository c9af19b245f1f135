// The export items of the menu MnuSettings ("TLM File"): WriteCSVFile ("Write CSV File") writes
// all viewable records, WriteTLMFile ("Write TLM File") the shown record, each into a file
// beside InputPath named by ExportFilePath. The status line Text4 then shows what the core
// reports: the path written and the core's words, or "no input file".
#pragma once

#include <string>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

class QLabel;

namespace kelvra {

class FieldGrid;
class StatusLine;
class WindowLoader;

class ExportCommands {
  public:
    // Everything passed in must outlive the commands. `loader` names InputPath,
    // `timestampLabel` is Label3, the shown record's timestamp; `decimalSeparator` is the
    // user's.
    ExportCommands(const TelemetryProfile& profile, const RecordStore& store, const FieldGrid& grid,
                   const QLabel& timestampLabel, const WindowLoader& loader, StatusLine& statusLine,
                   std::string decimalSeparator);

    // WriteCsvExport of records 1 .. RecordCount into "<input>.csv".
    void WriteCsvFile();
    // WriteTlmReport of the value boxes' texts into "<input>.tlm"; its banner names the
    // shown record's time as Label3 shows it.
    void WriteTlmFile();

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    const FieldGrid& grid_;
    const QLabel& timestampLabel_;
    const WindowLoader& loader_;
    StatusLine& statusLine_;
    std::string decimalSeparator_;
};

}  // namespace kelvra
