#include "export/row_text_values.h"

#include <algorithm>

#include "load/number_scan.h"
#include "load/quoted_text.h"
#include "load/readers/row_shape.h"

namespace kelvra::detail {

bool ReadRowTextValues(std::string_view rowText, int dateColumn, std::span<double> values) {
    if (rowText.empty()) return false;
    // The row from its "(", which the loader's text of it leaves out.
    const std::string_view row(rowText.data() - 1, rowText.size() + 1);
    CommonRow shape;
    if (!ScanRowShape(row, 0, dateColumn, shape)) return false;
    const char* p = row.data() + 1;
    const char* const end = row.data() + shape.End;
    std::size_t column = 0;
    for (;;) {
        // As the full grammar reads a value: the number at its start, or 0.
        if (column < values.size()) values[column] = ScanNumber(p, end).Value;
        ++column;
        // The shape is taken: a quoted text, or a run up to the next "," or ")".
        if (*p == '\'') {
            p = SkipQuotedText(p, end).At;
        } else {
            while (*p != ',' && *p != ')') ++p;
        }
        if (*p == ')') break;
        ++p;
    }
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(std::min(column, values.size())),
              values.end(), 0.0);
    return true;
}

void ReadStoredValues(const TelemetryProfile& profile, const RecordStore& store, int slot,
                      std::string_view rowText, std::span<double> values) {
    if (ReadRowTextValues(rowText, profile.DateColumn, values)) return;
    const std::span<const double> stored = store.Record(slot).Values;
    std::copy_n(stored.begin(), std::min(stored.size(), values.size()), values.begin());
}

}  // namespace kelvra::detail
