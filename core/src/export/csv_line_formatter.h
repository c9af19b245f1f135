// The data lines of the CSV export, one record at a time, written straight into a buffer.
// Internal to the core.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "export/csv_row_text.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra::detail {

// The header line of the CSV export, without its CR LF: every field name followed by ";".
std::string CsvHeader(const TelemetryProfile& profile);

class CsvLineFormatter {
  public:
    // Keeps references to all of them: they must outlive the formatter.
    CsvLineFormatter(const TelemetryProfile& profile, const RecordStore& store,
                     std::string_view decimalSeparator);

    // The most characters one line can take, its CR LF included.
    std::size_t LineRoom() const { return lineRoom_; }

    // Writes the line of `slot` (1 .. the store's capacity) at `out`, which has LineRoom()
    // characters of room, and returns its end. Every value of the record (RecordWidth of them)
    // is its number text followed by ";", except value DateColumn, which is the record's date
    // and time as the dump wrote it (its Timestamp without " UTC"). The line ends with CR LF.
    //
    // `rowText`, when not empty, is the dump's text of the slot's row as the loader reported
    // it (LoadListener::OnRowRead): the numbers the dump wrote just as the export writes them
    // are copied from it (csv_row_text.h), and the other values are read from it as the
    // loader reads them, rather than taken from the store, which a load may have left without
    // them (ValuesReadFromRowTexts); the line is the same for a store that holds them.
    // `nextRowText` is that of the line written next, which is asked for early.
    char* WriteLine(char* out, int slot, std::string_view rowText = {},
                    std::string_view nextRowText = {}) const;

  private:
    // WriteLine from the row's text; nullptr, with nothing of worth written, when the text is
    // not of the common form (csv_row_text.h says which values it copies).
    char* WriteLineFromRowText(char* out, std::string_view rowText,
                               const TelemetryRecord& record) const;

    const RecordStore& store_;
    std::string_view separator_;
    int dateColumn_;
    std::size_t lineRoom_;
};

}  // namespace kelvra::detail
