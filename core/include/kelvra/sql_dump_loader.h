// Loading the rows of the profile's table from an SQL dump file into the record store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvra/dump_text.h"
#include "kelvra/load_summary.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Reads the file at `path` whole (DumpText::ReadFile: a compressed file as the text it holds)
// and loads every statement of the profile's table, in file order. A compressed file is parsed
// as it is unpacked, the unpacking on a thread of its own where a second core is free. A statement
// begins with the profile's StatementPrefix wherever it stands, or, at the start of a line and
// outside a block comment, with any head a dump tool writes: INSERT or REPLACE, any of
// LOW_PRIORITY, DELAYED, HIGH_PRIORITY and IGNORE, INTO or not, the table's name in backticks or
// bare (after a database's name or not), a column list or not, VALUES or VALUE; key words in any
// case. A column list of another number of columns than RecordWidth is counted
// (StatementsNamingOtherColumns); the values are read by position all the same.
//  - every row is reported; rows are stored into slots 1, 2, 3 ... without gaps;
//  - a `dayFilter` of kAllDays stores every row the profile's RowFilter accepts; any other
//    text stores every row whose day text equals it (no RowFilter);
//  - rows that would go past Capacity are reported but not stored (counted as dropped);
//  - a malformed row is reported but not stored, and costs that row only. A row is malformed
//    when a line break or the end of the text cuts it off (an unclosed quoted text, say),
//    when a value is followed by neither "," nor ")" (81'25, or '...'5), or when a "(" stands
//    where a value should start. The parse goes on with the next row: a "(" in place of a
//    value starts it; in the row-per-line layout (a row's "(" first on its line) it is the
//    next line that starts with "("; in a one-line statement it starts at the first "),(" on
//    the line after the start of the value that went wrong. Without such a next row the
//    statement ends. Quoted texts may hold any character but a line break (\x and '' are
//    escapes), so "),(", "(" or "," inside them cut nothing;
//  - an empty row, "()" or "(" blanks ")", is malformed;
//  - a stored slot is written whole: values the row doesn't reach become 0, values past
//    RecordWidth are left out; such rows are counted (RowsOfOtherWidth);
//  - a statement that ends without its ";" is counted (StatementsCutShort).
// Sets the store's RecordCount to the number of records stored (0 when the file can't be
// read or holds no statement). A file that changes while it is read is loaded as read, and
// the summary says so (FileChanged). Never throws for bad input and never stops early. Memory that
// runs out (a file too large to be held, or a listener whose copies fill the memory) throws
// nothing either: the summary then says FileRead false and ReadError kTooLargeForMemory, and
// OnLoadStarted and OnLoadFinished are reported as always. The rows reported before stay, and so
// does the text they point into (a compressed file that unpacks to more than the machine can
// hold, such as a compression bomb, after rows of the table); the rest of its memory is given
// back.
// A large statement, or a run of the table's statements one right after the other, is parsed on two
// threads where two cores are free; the listener hears of every row on the calling thread all the
// same, in file order, before the call returns.
LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener);

// The same, on text already in memory.
LoadSummary LoadSqlDumpText(const TelemetryProfile& profile, RecordStore& store,
                            std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                            LoadListener& listener);

}  // namespace kelvra
