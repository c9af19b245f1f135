// Writing the shown record as a fixed-width, two-column text report beside the input file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Returns `text` followed by spaces up to `width` characters (UTF-8 code points). Never cuts:
// a text of `width` characters or more, or a width of 0 or less, comes back unchanged.
std::string PadRight(std::string_view text, int width);

// The report's pair line for fields i and i+1, and the line of a lone last field.
std::string TlmPairLine(const TelemetryProfile& profile, const std::vector<std::string>& values,
                        int field);
std::string TlmSingleLine(const TelemetryProfile& profile, const std::vector<std::string>& values,
                          int field);

// The report's first line: "Kelvra Telemetry Decoder - TLM snapshot report", followed by " - "
// and `timestamp` unless that is empty.
std::string TlmBanner(std::string_view timestamp);

// Writes ExportFilePath(inputPath, ".tlm"): the banner line (TlmBanner), 51 "=", an empty
// line, then one pair line for fields (0,1), (2,3) ... and, for a profile with an odd number
// of fields, a line of the last field alone. `valueTexts` holds the value panel's text of each
// field in field order (missing entries count as empty); `timestamp` is the shown record's
// date and time as shown ("2024-05-20 00:23:00 UTC"), empty when no record is shown. Every
// line ends with CR LF; the file is replaced atomically. Returns the status text as
// WriteCsvExport does.
std::string WriteTlmReport(const TelemetryProfile& profile,
                           const std::vector<std::string>& valueTexts, std::string_view timestamp,
                           std::string_view inputPath);

}  // namespace kelvra
