// Where a row ends and where its date stands, found without reading its values: for the rows
// that a one-day load leaves out, most rows of such a load. Internal to the core.
#pragma once

#include <cstddef>
#include <string_view>

#include "load/readers/common_row_parser.h"

namespace kelvra::detail {

// Finds the parts of the row whose "(" is at `open` in `text` when each of its values is
//  - a quoted text that no line break cuts (\x and '' escapes allowed), or
//  - a run, empty or not, of characters other than , ) ( ' blanks and line breaks,
// and each is followed at once by "," or ")". Such a row is well-formed under the loader's
// full grammar, which cuts it at the same ")" and finds the same date value in it (column
// `dateColumn`, counted from 0). Any count of values is taken, and counted (row.ValueCount).
//
// Returns true and sets row.End, row.ValueCount, row.HasDate and, with a date, row.DateStart
// and row.DateEnd;
// returns false for any other row, which `row` then says nothing about.
bool ScanRowShape(std::string_view text, std::size_t open, int dateColumn, CommonRow& row);

// The two roads ScanRowShape chooses between when the program starts, for the tests: 64
// characters at a time with AVX-512 (F, BW), only to be called when
// Processor().Avx512MaskScans, and
// the portable one (SSE2 where there is, one character at a time elsewhere).
bool ScanRowShapeAvx512(std::string_view text, std::size_t open, int dateColumn, CommonRow& row);
bool ScanRowShapePortable(std::string_view text, std::size_t open, int dateColumn, CommonRow& row);

// A first look at the row whose "(" is at `open`: the date value (column `dateColumn`) when
// it and the values before it have the shape ScanRowShape takes; empty otherwise. Reads only
// as far as the date, so that a one-day load can send a row of its day to the full reader at
// once. Only a guess at the row: the rest of it may still break any shape.
std::string_view PeekDateValue(std::string_view text, std::size_t open, int dateColumn);

}  // namespace kelvra::detail
