// The data lines of the CSV export, one record at a time, written straight into a buffer.
// Internal to the core.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra::detail {

class CsvLineFormatter {
  public:
    // Keeps references to all three: they must outlive the formatter.
    CsvLineFormatter(const TelemetryProfile& profile, const RecordStore& store,
                     std::string_view decimalSeparator);

    // The most characters one line can take, its CR LF included.
    std::size_t LineRoom() const { return lineRoom_; }

    // Writes the line of `slot` (1 .. the store's capacity) at `out`, which has LineRoom()
    // characters of room, and returns its end. Every value of the record (RecordWidth of them)
    // is its number text followed by ";", except value DateColumn, which is the record's date
    // and time as the dump wrote it (its Timestamp without " UTC"). The line ends with CR LF.
    char* WriteLine(char* out, int slot) const;

  private:
    // How the number texts of a run of values are written: eight at a time where the
    // processor can (csv_values_avx512.h), else one at a time.
    using ValuesWriter = char* (*)(char* out, const double* values, std::size_t count,
                                   std::string_view separator);

    const RecordStore& store_;
    std::string_view separator_;
    ValuesWriter writeValues_;
    int dateColumn_;
    std::size_t lineRoom_;
};

}  // namespace kelvra::detail
