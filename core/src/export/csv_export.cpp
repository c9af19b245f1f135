/*
 * Hands the records from slot 1 up to the clamped count to one CsvWriter in ascending order and
 * returns what its Finish gives; an empty input path returns kNoInputFile before a writer exists.
 */
#include "kelvra/csv_export.h"

#include <algorithm>
#include <string>

#include "export/csv_number_format.h"
#include "export/csv_writer.h"
#include "kelvra/export_path.h"

namespace kelvra {

std::string CsvNumberText(double value, std::string_view decimalSeparator) {
    // The formatter may write past its text within this room, so the resize cuts the rest: 0.5
    // with "," keeps three characters, "0,5".
    std::string text(detail::kNumberTextRoom + decimalSeparator.size(), '\0');
    char* end = detail::FormatCsvNumber(text.data(), value, decimalSeparator);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

std::string WriteCsvExport(const TelemetryProfile& profile, const RecordStore& store,
                           int recordCount, std::string_view inputPath,
                           std::string_view decimalSeparator) {
    if (inputPath.empty()) return std::string(kNoInputFile);
    const int last = std::clamp(recordCount, 0, store.Capacity());
    detail::CsvWriter csv(profile, store, ExportFilePath(inputPath, ".csv"), decimalSeparator,
                          last >= detail::CsvWriter::kRecordsForThreads);
    for (int slot = 1; slot <= last; ++slot) csv.Add(slot);
    return csv.Finish();
}

}  // namespace kelvra
