// The CSV export of a dump written while the dump loads, for batch work (kelvra_export): the file
// is read a few megabytes at a time and each record's line is written as soon as the load has
// stored it, so that a dump of any size is exported in bounded memory. The file is the one that
// WriteCsvExport writes of the same records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvra/csv_export.h"
#include "kelvra/limits.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// The malformed rows whose numbers an export keeps (StreamedExport::FirstMalformedRows).
inline constexpr std::size_t kMalformedRowsListed = 10;

struct StreamedExportRequest {
    std::string InputPath;   // the dump file
    std::string OutputPath;  // the CSV file to write, replaced atomically
    std::string DayFilter = std::string(kAllDays);
    std::string DecimalSeparator = ".";
    // A record whose values and timestamp are kept for a TLM report.
    std::optional<int> ReportRecord = std::nullopt;
    // The records stored at most; 0 for the profile's Capacity, as the viewers hold them.
    int Capacity = 0;
    // Limits whose excursions are looked for in the records stored; none when null. Must
    // outlive the call.
    const Limits* LimitsToCheck = nullptr;
};

struct StreamedExport {
    // What the load found; its Text is null.
    LoadSummary Load;
    // The CSV's status, as WriteCsvExport gives it: the output path followed by
    // kHasBeenWritten, or WriteFailedStatus(path, reason). Empty when nothing was written
    // because the file could not be read, changed while it was read, or holds no statement of
    // the table (Load says which): the file at OutputPath then stays as it was.
    std::string CsvStatus;
    // The row numbers of the first malformed rows, at most kMalformedRowsListed of them.
    std::vector<std::int64_t> FirstMalformedRows;
    // The values (RecordWidth of them) and timestamp of the ReportRecord, when a record of that
    // number was stored; empty otherwise.
    std::vector<double> ReportValues;
    std::string ReportTimestamp;
    // The excursions of the records stored out of LimitsToCheck, sorted (SortExcursions).
    std::vector<Excursion> Excursions;

    bool Written() const { return CsvStatus.ends_with(kHasBeenWritten); }
};

// Loads `request.InputPath` as LoadSqlDump would (its rows, days and fates alike) and writes
// the CSV of the records it stores to `request.OutputPath` meanwhile. Never throws: memory
// that runs out is a load that ends as too large for memory.
StreamedExport ExportCsvWhileLoading(const TelemetryProfile& profile,
                                     const StreamedExportRequest& request);

}  // namespace kelvra
