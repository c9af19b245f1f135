// What a load found beyond its records, in the words that the viewers' status line and the
// exporter both use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// For a load that met a statement whose column list names another number of columns than the
// table has (LoadSummary::StatementsNamingOtherColumns): "the EPS statement names 37 columns
// where the table has 36; values are read by position". Empty when there was none.
std::string ColumnsNote(const LoadSummary& summary, const TelemetryProfile& profile);

// "<path> ends inside a statement of the table: it may be cut short", for a load that counted
// a statement cut short (LoadSummary::StatementsCutShort); `path` as it is to be shown.
std::string CutShortText(std::string_view path);

// "<path>: compressed data damaged after N MB; the rows before it were loaded", for a load of a
// compressed file whose data are corrupt or cut short (LoadSummary::CompressedDataDamaged);
// `path` as it is to be shown. N counts the text unpacked before the damage, in MB of 2^20
// bytes: with two decimals below 1, one below 10, whole above, never rounded up; its decimal
// separator is `decimalSeparator` (the user's, as numbers on screen have it).
std::string DamagedText(std::string_view path, std::uint64_t bytesBeforeDamage,
                        std::string_view decimalSeparator = ".");

// For a load that stored rows of another number of values than the table's
// (LoadSummary::RowsOfOtherWidth): "row 12 holds 37 values where the EPS table has 36", or
// "3 rows hold 37 values where the EPS table has 36, the first is row 12" ("5 to 37 values"
// when their numbers differ). Empty when there were none.
std::string OtherWidthNote(const LoadSummary& summary, const TelemetryProfile& profile);

}  // namespace kelvra
