/*
 * Checks how ExportFilePath builds the path of an export: the folder stays, the file name is cut
 * at a ".", and the given extension takes the place of what was cut. Each PathCase runs through
 * one parameterized test. The suites split the cases by where the dots stand: a plain extension,
 * several dots or dotted folders, and no dot in the name.
 */
#include "kelvra/export_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

struct PathCase {
    std::string Input;
    std::string Extension;
    std::string Expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failed case prints as
// "eps.sql" + .csv -> "eps.csv" and not as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << c.Input << "\" + " << c.Extension << " -> \"" << c.Expected << '"';
}

class ExportFilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExportFilePathTest, NamesTheExportAfterTheInputFile) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ExportFilePath(c.Input, c.Extension), c.Expected);
}

// The last case keeps the capitals of "EPS" and still drops ".SQL", so the cut does not depend on
// the case of the old extension.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportFilePathTest,
    ::testing::Values(PathCase{"/data/tlm/adcs.sql", ".csv", "/data/tlm/adcs.csv"},
                      PathCase{"/data/tlm/adcs.sql", ".tlm", "/data/tlm/adcs.tlm"},
                      PathCase{"eps.sql", ".csv", "eps.csv"},
                      PathCase{"/EPS.SQL", ".tlm", "/EPS.tlm"}));

// The cut falls at the first "." of the file's name, not of the whole path.
INSTANTIATE_TEST_SUITE_P(
    FirstDotOfTheFileName, ExportFilePathTest,
    ::testing::Values(PathCase{"/data/tlm/adcs.2017-08-30.sql", ".csv", "/data/tlm/adcs.csv"},
                      PathCase{"/home/op/.local/eps.sql", ".csv", "/home/op/.local/eps.csv"},
                      PathCase{"/my.data/eps.sql", ".tlm", "/my.data/eps.tlm"},
                      PathCase{"/a.b/c.d/highfreq.sql.gz", ".csv", "/a.b/c.d/highfreq.csv"},
                      PathCase{"./eps.sql", ".csv", "./eps.csv"},
                      PathCase{"../dumps/eps.sql", ".csv", "../dumps/eps.csv"}));

// A file name without "." gets the extension appended, in a dotted folder too.
INSTANTIATE_TEST_SUITE_P(NameWithoutDot, ExportFilePathTest,
                         ::testing::Values(PathCase{"/data/tlm/dump", ".csv", "/data/tlm/dump.csv"},
                                           PathCase{"/my.data/dump", ".tlm", "/my.data/dump.tlm"},
                                           PathCase{"dump", ".csv", "dump.csv"}));

}  // namespace
}  // namespace kelvra
