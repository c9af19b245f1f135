/*
 * Turns one stored record into one CSV line in the caller's buffer. The constructor chooses the
 * value writer and works out the room once; WriteLine then hands the end pointer from writer to
 * writer and changes no member.
 */
#include "csv_line_formatter.h"

#include <cstring>

#include "csv_number_format.h"
#include "csv_values_avx512.h"

namespace kelvra::detail {
namespace {

constexpr std::string_view kUtcSuffix = " UTC";

// Copies the date and time of a timestamp. A character that would end the field or the line
// (";", CR, LF) shows as "?", so that every line keeps its columns.
char* WriteDateText(char* out, std::string_view timestamp) {
    if (timestamp.ends_with(kUtcSuffix)) timestamp.remove_suffix(kUtcSuffix.size());
    for (const char c : timestamp) *out++ = (c == ';' || c == '\r' || c == '\n') ? '?' : c;
    return out;
}

}  // namespace

// A one-character separator gives 34 characters per value, its ";" included; the date column is
// counted too, which covers the ";" after the date.
CsvLineFormatter::CsvLineFormatter(const TelemetryProfile& profile, const RecordStore& store,
                                   std::string_view decimalSeparator)
    : store_(store),
      separator_(decimalSeparator),
      writeValues_(HasAvx512CsvValues() ? WriteCsvValuesAvx512 : WriteCsvValues),
      dateColumn_(profile.DateColumn),
      lineRoom_(static_cast<std::size_t>(store.RecordWidth()) *
                    (kNumberTextRoom + decimalSeparator.size() + 1) +
                RecordStore::kMaxTimestampLength + 2) {}

char* CsvLineFormatter::WriteLine(char* out, int slot) const {
    const TelemetryRecord record = store_.Record(slot);
    const double* values = record.Values.data();
    const std::size_t width = record.Values.size();
    // A date column outside the record leaves every value a number.
    if (dateColumn_ < 0 || static_cast<std::size_t>(dateColumn_) >= width) {
        out = writeValues_(out, values, width, separator_);
    } else {
        const auto dateColumn = static_cast<std::size_t>(dateColumn_);
        out = writeValues_(out, values, dateColumn, separator_);
        out = WriteDateText(out, record.Timestamp);
        *out++ = ';';
        // With width 5 and date column 2, values 0 and 1 precede the date, 3 and 4 follow.
        out = writeValues_(out, values + dateColumn + 1, width - dateColumn - 1, separator_);
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

}  // namespace kelvra::detail
