// What a load found beyond its records, in the words that the viewers' status line and the
// exporter both use.
#pragma once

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

// For a load that stored rows of another number of values than the table's
// (LoadSummary::RowsOfOtherWidth): "row 12 holds 37 values where the EPS table has 36", or
// "3 rows hold 37 values where the EPS table has 36, the first is row 12" ("5 to 37 values"
// when their numbers differ). Empty when there were none.
std::string OtherWidthNote(const LoadSummary& summary, const TelemetryProfile& profile);

}  // namespace kelvra
