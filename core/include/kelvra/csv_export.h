// Writing every viewable record into a semicolon-separated file beside the input file.
#pragma once

#include <string>
#include <string_view>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

inline constexpr std::string_view kNoInputFile = "no input file";
inline constexpr std::string_view kHasBeenWritten = " has been written";

// The number text of a value in the export: like printf's "%.15G" (at most 15 significant
// digits, no trailing zeros, exponent form such as 1E+15 where fixed form can't show the
// value) with `decimalSeparator` in place of "."; "inf", "-inf", "nan" for non-finite values.
std::string CsvNumberText(double value, std::string_view decimalSeparator);

// Writes ExportFilePath(inputPath, ".csv"): a header line of the field names, each followed by
// ";", then one line per record 1 .. recordCount (clamped to the store) with every value of
// the record (RecordWidth of them) as its number text followed by ";", but for the profile's
// DateColumn, which holds the record's date and time as the dump wrote it ("YYYY-MM-DD
// HH:MM:SS", the Timestamp without " UTC"; a ";", CR or LF in it shows as "?"). Every line
// ends with CR LF. The file is replaced atomically. Many records are formatted on two threads;
// the call returns when the file is written.
// Returns the status text: kNoInputFile for an empty input path (nothing written), the path
// followed by kHasBeenWritten, or WriteFailedStatus(path, reason) when it couldn't be written.
std::string WriteCsvExport(const TelemetryProfile& profile, const RecordStore& store,
                           int recordCount, std::string_view inputPath,
                           std::string_view decimalSeparator);

}  // namespace kelvra
