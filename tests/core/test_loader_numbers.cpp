// Every number the loader stores is the double that std::from_chars reads from the value's
// text, whichever road through the loader the value takes: the short forms read sixteen
// characters at a time, the long ones by the general reader.

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelvra/sql_dump_loader.h"
#include "load_recorder.h"

namespace kelvra {
namespace {

// A number text of the forms a dump holds, and some it rarely does.
std::string RandomNumberText(std::mt19937_64& random) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::string text;
    if (pick(random) < 30) text += '-';
    // In about 5 of 100 texts no digit stands before the "."; otherwise there are 1 to 12, with
    // leading zeros possible.
    const int wholeDigits = pick(random) < 5 ? 0 : 1 + pick(random) % 12;
    for (int i = 0; i < wholeDigits; ++i) text += static_cast<char>('0' + pick(random) % 10);
    const int kind = pick(random);
    // A text without whole digits has to get a "." and at least one digit after it, or it would
    // hold no digit at all. With whole digits the fraction may be empty, as in "5.".
    if (kind < 45 || wholeDigits == 0) {
        text += '.';
        const int fractionDigits = (wholeDigits == 0 ? 1 : 0) + pick(random) % 10;
        for (int i = 0; i < fractionDigits; ++i) text += static_cast<char>('0' + pick(random) % 10);
    }
    // Exponents run from 0 to 29 in either direction, with a small "e" before "-" and a capital
    // "E" before "+".
    if (pick(random) < 8)
        text += (pick(random) < 50 ? "e-" : "E+") + std::to_string(pick(random) % 30);
    return text;
}

// Gives the expected value. The "-" is taken off before the call and put back by negating, so "-0"
// gives -0.0 and keeps its sign bit.
double FromChars(const std::string& text) {
    const char* first = text.data();
    if (*first == '-') ++first;
    double value = 0;
    std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    return text[0] == '-' ? -value : value;
}

TEST(LoaderNumbersTest, EveryValueIsTheDoubleFromCharsReads) {
    const TelemetryProfile& profile = HighFreqProfile();
    // A fixed seed gives the same texts on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937_64 random(20170830);
    // Where the short roads end: 15 and 16 digits, 8 and 9 before the ".", zeros and signs.
    const std::vector<std::string> edges = {"99999999.99999999",
                                            "12345678.9012345",
                                            "123456789.012345",
                                            "9007199254740993",
                                            "9007199254740992.5",
                                            "-0",
                                            "-0.0",
                                            "0.",
                                            ".5",
                                            "5.",
                                            "-.5",
                                            "00000001.5",
                                            "1.000000000000000000001",
                                            "0.1",
                                            "0.30000000000000004",
                                            "1e22",
                                            "1e23",
                                            "99999999",
                                            "999999999999999",
                                            "-99999999.9999999"};
    // Keeps each text that goes into the dump, so that a stored value can later be compared with
    // the text it was read from.
    std::vector<std::vector<std::string>> rows(400);
    std::string text = std::string(profile.StatementPrefix) + " ";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        text += r == 0 ? "(" : ",(";
        for (int j = 0; j < profile.RecordWidth; ++j) {
            // The running number of the cell, counted row by row. The first cells take the edge
            // texts in turn and later ones random texts; the date column holds a quoted date
            // instead.
            const std::size_t edge =
                r * static_cast<std::size_t>(profile.RecordWidth) + static_cast<std::size_t>(j);
            rows[r].push_back(j == profile.DateColumn ? "'2017-08-30 12:00:00'"
                              : edge < edges.size()   ? edges[edge]
                                                      : RandomNumberText(random));
            text += (j == 0 ? "" : ",") + rows[r].back();
        }
        text += ")";
    }
    text += ";\n";

    RecordStore store(profile);
    testing::LoadRecorder recorder(&store);
    LoadSqlDumpText(profile, store, DumpText::FromString(text), kAllDays, recorder);
    // Stops before the comparison if the count is off, since the loop below reads one record for
    // each row.
    ASSERT_EQ(store.RecordCount(), static_cast<int>(rows.size()));
    int mismatches = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int j = 0; j < profile.RecordWidth; ++j) {
            if (j == profile.DateColumn) continue;
            const std::string& number = rows[r][static_cast<std::size_t>(j)];
            // Row 0 of rows is record 1 of the store.
            const double stored = store.Value(static_cast<int>(r) + 1, j);
            const double expected = FromChars(number);
            // Compared bit for bit, so that -0 and 0 differ too.
            if (std::memcmp(&stored, &expected, sizeof stored) != 0 && ++mismatches <= 10) {
                // Reached for the first ten mismatches only; the count goes on, so the check at
                // the end still shows the total.
                ADD_FAILURE() << number << " stored as " << stored << ", from_chars " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kelvra
