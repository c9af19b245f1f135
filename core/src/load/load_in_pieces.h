// LoadSqlDumpInPieces with pieces of a size of the caller's choice, for the tests: small pieces
// put a piece's end inside every kind of row and statement. Internal to the core.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelvra/sql_dump_loader.h"

namespace kelvra::detail {

LoadSummary LoadSqlDumpInPiecesOf(const TelemetryProfile& profile, RecordStore& store,
                                  const std::string& path, std::string_view dayFilter,
                                  LoadListener& listener, const LoadOptions& options,
                                  std::size_t pieceBytes);

}  // namespace kelvra::detail
