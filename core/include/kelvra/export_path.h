// Naming an export after its input file.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// Returns `inputPath` cut before the first "." of its file name (the part after the last
// "/"), followed by `extension` (given with its leading "."). A file name without "." gets
// the extension appended. "/data/tlm/adcs.2017-08-30.sql" with ".csv" gives
// "/data/tlm/adcs.csv"; folders keep their dots ("/my.data/eps.sql" -> "/my.data/eps.csv").
std::string ExportFilePath(std::string_view inputPath, std::string_view extension);

}  // namespace kelvra
