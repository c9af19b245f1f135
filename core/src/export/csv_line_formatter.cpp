#include "export/csv_line_formatter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "export/csv_number_format.h"
#include "export/csv_values.h"
#include "export/row_text_values.h"
#include "load/number_scan.h"
#include "load/quoted_text.h"
#include "load/readers/common_row_parser.h"

namespace kelvra::detail {
namespace {


// Copies the date and time of a timestamp. A character that would end the field or the line
// (";", CR, LF) shows as "?", so that every line keeps its columns.
char* WriteDateText(char* out, std::string_view timestamp) {
    if (timestamp.ends_with(kTimestampSuffix)) timestamp.remove_suffix(kTimestampSuffix.size());
    for (const char c : timestamp) *out++ = (c == ';' || c == '\r' || c == '\n') ? '?' : c;
    return out;
}

// Moves past a value that starts like a number: characters of numbers up to a "," or ")".
// nullptr when anything else comes first (a blank, a word).
const char* SkipNumberText(const char* p, const char* end) {
    const char* const start = p;
    while (p != end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' ||
                        *p == 'e' || *p == 'E')) {
        ++p;
    }
    return p != start && p != end && (*p == ',' || *p == ')') ? p : nullptr;
}

char* WriteZero(char* out) {
    *out++ = '0';
    *out++ = ';';
    return out;
}

// Asks for `text` to be brought near the processor, a cache line at a time.
void Prefetch(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size(); offset += 64) {
        __builtin_prefetch(text.data() + offset);
    }
}

}  // namespace

std::string CsvHeader(const TelemetryProfile& profile) {
    std::string header;
    for (const std::string_view name : profile.FieldNames) {
        header.append(name);
        header.push_back(';');
    }
    return header;
}

CsvLineFormatter::CsvLineFormatter(const TelemetryProfile& profile, const RecordStore& store,
                                   std::string_view decimalSeparator)
    : store_(store),
      separator_(decimalSeparator),
      dateColumn_(profile.DateColumn),
      lineRoom_(static_cast<std::size_t>(store.RecordWidth()) *
                    (kNumberTextRoom + decimalSeparator.size() + 1) +
                RecordStore::kMaxTimestampLength + 2) {}

char* CsvLineFormatter::WriteLine(char* out, int slot, std::string_view rowText,
                                  std::string_view nextRowText) const {
    const TelemetryRecord record = store_.Record(slot);
    const double* values = record.Values.data();
    const std::size_t width = record.Values.size();
    // For a row the road from its text does not take: on the stack, so that writing a line
    // allocates nothing and throws nothing (it runs on helper threads).
    std::array<double, kMaxRecordWidth> rowValues;
    if (!rowText.empty()) {
        // The next line reads its row text, which the processor is not yet fetching when
        // the lines are taken in chunks: ask for it now.
        Prefetch(nextRowText);
        if (char* const end = WriteLineFromRowText(out, rowText, record)) return end;
        // The values of a row the load may have stored without them come from its text.
        if (width <= rowValues.size() &&
            ReadRowTextValues(rowText, dateColumn_, std::span(rowValues.data(), width))) {
            values = rowValues.data();
        }
    }
    if (dateColumn_ < 0 || static_cast<std::size_t>(dateColumn_) >= width) {
        out = WriteCsvValues(out, values, width, separator_);
    } else {
        const auto dateColumn = static_cast<std::size_t>(dateColumn_);
        out = WriteCsvValues(out, values, dateColumn, separator_);
        out = WriteDateText(out, record.Timestamp);
        *out++ = ';';
        out = WriteCsvValues(out, values + dateColumn + 1, width - dateColumn - 1, separator_);
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

char* CsvLineFormatter::WriteLineFromRowText(char* out, std::string_view rowText,
                                             const TelemetryRecord& record) const {
    const char* p = rowText.data();
    const char* const end = p + rowText.size();
    const std::size_t width = record.Values.size();
    const std::size_t dateColumn = dateColumn_ >= 0 && static_cast<std::size_t>(dateColumn_) < width
                                       ? static_cast<std::size_t>(dateColumn_)
                                       : width;
    // Values are read one after another as the loader reads a common row; anything it reads
    // otherwise leaves the line to the values.
    std::size_t index = 0;
    for (;;) {
        if (index == width || p == end) return nullptr;
        if (index == dateColumn) {
            if (*p != '\'') return nullptr;
            const QuotedTextEnd quoted = SkipQuotedText(p, end);
            if (!quoted.Closed) return nullptr;
            p = quoted.At;
            out = WriteDateText(out, record.Timestamp);
            *out++ = ';';
        } else if (*p == '\'') {
            // A quoted text, as NULL, is stored as 0: the value need not be fetched.
            const QuotedTextEnd quoted = SkipQuotedText(p, end);
            if (!quoted.Closed) return nullptr;
            p = quoted.At;
            out = WriteZero(out);
        } else if (*p == 'N') {
            if (end - p < 4 || std::memcmp(p, "NULL", 4) != 0) return nullptr;
            p += 4;
            out = WriteZero(out);
        } else {
            // Up to the date, which is no number to copy.
            const std::size_t room = (index < dateColumn ? dateColumn : width) - index;
            const CopiedNumbers copied = CopyExportNumbers(p, end, room, separator_, out);
            if (copied.Numbers > 0) {
                p += copied.Length;
                out += copied.Length;
                index += copied.Numbers;
                if (copied.RowEnded) break;
                continue;
            }
            std::size_t written = 0;
            if (const std::size_t length = CopyExponentForm(p, end, separator_, out, written)) {
                p += length;
                out += written;
                *out++ = ';';
            } else {
                // A number the dump wrote otherwise: its text from its value, read as the
                // loader reads it (the load may have left it out of the store).
                const double value = ScanNumber(p, end).Value;
                p = SkipNumberText(p, end);
                if (p == nullptr) return nullptr;
                out = WriteCsvValuesPortable(out, &value, 1, separator_);
            }
        }
        if (p == end) return nullptr;
        ++index;
        if (*p == ')') break;
        if (*p != ',') return nullptr;
        ++p;
    }
    // A row that ends before its date leaves the line to the values.
    if (index <= dateColumn && dateColumn < width) return nullptr;
    // The values the row does not reach are 0.
    for (; index < width; ++index) out = WriteZero(out);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

}  // namespace kelvra::detail
