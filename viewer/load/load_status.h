// What the status line says after a load: the file's path, and why nothing is shown or what
// was left out. Every text describes the load it is made for and nothing earlier.
#pragma once

#include <QString>

#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// The status text after loading `path` (as shown to the user) with `dayFilter`:
//  - a file that could not be read: "<path> could not be read: <reason>", or
//    "<path>: not a regular file" for a FIFO, a device or a folder;
//  - a file without rows of the table: "<path> holds no rows of the <table> table";
//  - a one-day load that stored nothing: "<path> holds no rows of <day>";
//  - an all-days load whose rows were all left out: "<path>: none of its <n> rows of the
//    <table> table can be shown", with the reasons;
//  - a file that changed while it was read: "<path> changed while it was read; what was read
//    is shown";
//  - otherwise the bare path, followed by ": " and the notes when rows were malformed (how
//    many, and the first one's row number), past the store's capacity (how many of how many
//    were kept), of a statement that names another number of columns than the table has
//    (ColumnsNote) or of another number of values than the table's (OtherWidthNote),
//    separated by "; "; for a load that met a statement cut short, "<path> ends inside a statement
//    of the table: it may be cut short" in place of the path, the notes after "; ";
//  - a compressed file whose data are damaged: DamagedText ("<path>: compressed data damaged
//    after N MB; the rows before it were loaded") in place of the path, the notes after "; ",
//    or "; no rows of the <table> table came before it" when it read none.
// Numbers with decimals (N MB) have `decimalSeparator`, the user's. A `countNote` (what the
// shown records hold beyond the load, such as "2 fields out of limits") is the last of the
// notes; it is not added where nothing is shown.
QString LoadStatusText(const QString& path, const LoadSummary& summary,
                       const TelemetryProfile& profile, const QString& dayFilter,
                       const QString& decimalSeparator = QStringLiteral("."),
                       const QString& countNote = {});

}  // namespace kelvra
