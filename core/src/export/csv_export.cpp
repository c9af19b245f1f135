#include "kelvra/csv_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <system_error>

#include "export/csv_chunk_relay.h"
#include "export/csv_line_formatter.h"
#include "export/csv_number_format.h"
#include "kelvra/export_path.h"
#include "kelvra/large_buffer.h"
#include "kelvra/text_file_writer.h"

namespace kelvra {
namespace {

// Lines are gathered and handed to the file in chunks of about this size.
constexpr std::size_t kChunkSize = std::size_t{4} << 20;
// From this many records on, two threads format them.
constexpr int kRecordsForTwoThreads = 2000;

// Formats the lines of records `first` to `last` chunk by chunk and writes each chunk as soon
// as it is full.
void FormatAndWrite(const detail::CsvLineFormatter& lines, int first, int last,
                    TextFileWriter& writer) {
    if (first > last) return;
    const auto chunk = AllocateLarge<char>(kChunkSize + lines.LineRoom());
    char* out = chunk.get();
    for (int slot = first; slot <= last && writer.Ok(); ++slot) {
        out = lines.WriteLine(out, slot);
        if (static_cast<std::size_t>(out - chunk.get()) >= kChunkSize) {
            writer.Write({chunk.get(), static_cast<std::size_t>(out - chunk.get())});
            out = chunk.get();
        }
    }
    writer.Write({chunk.get(), static_cast<std::size_t>(out - chunk.get())});
}

// Writes the lines of records 1 to `last`; many records on two threads.
void WriteRecordLines(const detail::CsvLineFormatter& lines, int last, TextFileWriter& writer) {
    if (last < kRecordsForTwoThreads) {
        FormatAndWrite(lines, 1, last, writer);
    } else {
        detail::WriteLinesOnTwoThreads(lines, last, writer);
    }
}

}  // namespace

std::string CsvNumberText(double value, std::string_view decimalSeparator) {
    std::string text(detail::kNumberTextRoom + decimalSeparator.size(), '\0');
    char* end = detail::FormatCsvNumber(text.data(), value, decimalSeparator);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

std::string WriteCsvExport(const TelemetryProfile& profile, const RecordStore& store,
                           int recordCount, std::string_view inputPath,
                           std::string_view decimalSeparator,
                           std::span<const std::string_view> rowTexts) {
    if (inputPath.empty()) return std::string(kNoInputFile);
    const std::string path = ExportFilePath(inputPath, ".csv");

    TextFileWriter writer(path);
    if (writer.Ok()) {
        writer.WriteLine(detail::CsvHeader(profile));
        try {
            const detail::CsvLineFormatter lines(profile, store, decimalSeparator, rowTexts);
            WriteRecordLines(lines, std::clamp(recordCount, 0, store.Capacity()), writer);
        } catch (const std::bad_alloc&) {
            return WriteFailedStatus(path, std::generic_category().message(ENOMEM));
        }
    }
    if (!writer.Commit()) return WriteFailedStatus(path, writer.Error());
    return path + std::string(kHasBeenWritten);
}

}  // namespace kelvra
