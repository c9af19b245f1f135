#include "kelvra/csv_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "csv_line_formatter.h"
#include "csv_number_format.h"
#include "kelvra/export_path.h"
#include "kelvra/large_buffer.h"
#include "kelvra/text_file_writer.h"

namespace kelvra {
namespace {

// Lines are gathered and handed to the file in chunks of about this size.
constexpr std::size_t kChunkSize = std::size_t{4} << 20;
// From this many records on, a second thread formats the later half of them.
constexpr int kRecordsForTwoThreads = 2000;

// The lines of records `first` to `last`, formatted into one buffer that holds them all. The
// buffer is reserved for the most the lines can take, but only what is written costs memory.
struct FormattedLines {
    LargeBuffer<char> Bytes;
    std::size_t Size = 0;
};

FormattedLines FormatAll(const detail::CsvLineFormatter& lines, int first, int last) {
    FormattedLines result;
    result.Bytes =
        AllocateZeroed<char>(static_cast<std::size_t>(last - first + 1) * lines.LineRoom());
    char* out = result.Bytes.get();
    for (int slot = first; slot <= last; ++slot) out = lines.WriteLine(out, slot);
    result.Size = static_cast<std::size_t>(out - result.Bytes.get());
    return result;
}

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

// Writes the lines of records 1 to `last`. With many records, another thread formats the later
// part into memory while this one formats and writes the first part; the later part follows.
void WriteRecordLines(const detail::CsvLineFormatter& lines, int last, TextFileWriter& writer) {
    if (last < kRecordsForTwoThreads) {
        FormatAndWrite(lines, 1, last, writer);
        return;
    }
    // This thread also writes its own part as it goes, but writing costs little beside the
    // formatting (a tenth or so): both threads format about half.
    const int split = last / 2;
    FormattedLines laterHalf;
    std::exception_ptr laterFailure;
    std::jthread worker;
    try {
        worker = std::jthread([&] {
            try {
                laterHalf = FormatAll(lines, split + 1, last);
            } catch (...) {
                laterFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        FormatAndWrite(lines, 1, last, writer);  // no second thread to be had
        return;
    }
    FormatAndWrite(lines, 1, split, writer);
    worker.join();
    if (laterFailure) std::rethrow_exception(laterFailure);
    writer.Write({laterHalf.Bytes.get(), laterHalf.Size});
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
                           std::string_view decimalSeparator) {
    if (inputPath.empty()) return std::string(kNoInputFile);
    const std::string path = ExportFilePath(inputPath, ".csv");

    TextFileWriter writer(path);
    if (writer.Ok()) {
        std::string header;
        for (const std::string_view name : profile.FieldNames) {
            header.append(name);
            header.push_back(';');
        }
        writer.WriteLine(header);
        try {
            const detail::CsvLineFormatter lines(profile, store, decimalSeparator);
            WriteRecordLines(lines, std::clamp(recordCount, 0, store.Capacity()), writer);
        } catch (const std::bad_alloc&) {
            return WriteFailedStatus(path, std::generic_category().message(ENOMEM));
        }
    }
    if (!writer.Commit()) return WriteFailedStatus(path, writer.Error());
    return path + std::string(kHasBeenWritten);
}

}  // namespace kelvra
