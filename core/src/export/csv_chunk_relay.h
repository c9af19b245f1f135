// Writing the CSV lines of many records with two threads: the records are cut into chunks of
// a fixed number of records; this thread and a helper each take the next chunk not yet taken
// and format it into one of a few buffers that are used again and again, and this thread
// writes the chunks to the file in order. Internal to the core.
#pragma once

#include "export/csv_line_formatter.h"
#include "kelvra/text_file_writer.h"

namespace kelvra::detail {

// Records a chunk holds: its lines stay in the processor's cache until they are written.
inline constexpr int kRecordsPerChunk = 1024;

// Writes the lines of records 1 to `last` to `writer`, in order, formatting them on this
// thread and one more. Stops at the first write that fails (see writer.Ok()). Throws
// std::bad_alloc when the buffers can't be had; formats everything on this thread when no
// second thread can be started.
void WriteLinesOnTwoThreads(const CsvLineFormatter& lines, int last, TextFileWriter& writer);

}  // namespace kelvra::detail
