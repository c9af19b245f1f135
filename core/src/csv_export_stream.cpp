#include "kelvra/csv_export_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

#include "csv_line_formatter.h"
#include "kelvra/csv_export.h"
#include "kelvra/export_path.h"
#include "text_releaser.h"

namespace kelvra {
namespace {

// Records a chunk holds, at most: its lines stay near the processor until they are written.
constexpr int kSlotsPerChunk = 512;
// Buffers for the chunks: one for each thread to format into, one being written, one waiting.
constexpr int kBuffers = 4;
constexpr int kThreads = 2;

}  // namespace

struct CsvExportStream::Chunk {
    int First = 0;  // slots First .. Last
    int Last = 0;
    // Where the text of its last row ends in the row text source; 0 when not known.
    std::size_t TextEnd = 0;
    char* Bytes = nullptr;
    std::size_t Size = 0;
    bool Formatted = false;
};

CsvExportStream::CsvExportStream(const TelemetryProfile& profile, const RecordStore& store,
                                 std::string_view inputPath, std::string_view decimalSeparator,
                                 std::shared_ptr<const DumpText> rowTextSource)
    : path_(ExportFilePath(inputPath, ".csv")),
      writer_(path_),
      rowTextSource_(std::move(rowTextSource)),
      textReleaser_(std::make_unique<detail::TextReleaser>(rowTextSource_.get(), 0)),
      slotsHeld_(std::max(store.SlotsHeld(), 1)),
      // No larger than the window, so that the chunk of the slot the load waits for is whole.
      chunkSlots_(std::min(kSlotsPerChunk, slotsHeld_)) {
    if (!writer_.Ok()) return;
    writer_.WriteLine(detail::CsvHeader(profile));
    try {
        // The load may have left the values out of the store: they come from the row texts.
        lines_ = std::make_unique<detail::CsvLineFormatter>(
            profile, store, decimalSeparator, std::span<const std::string_view>{}, nullptr, true);
        rowTexts_.resize(static_cast<std::size_t>(slotsHeld_));
        threads_.reserve(kThreads);
        const std::size_t room = static_cast<std::size_t>(chunkSlots_) * lines_->LineRoom();
        for (int i = 0; i < kBuffers; ++i) {
            buffers_.push_back(AllocateLarge<char>(room));
            freeBuffers_.push_back(buffers_.back().get());
            chunks_.push_back(std::make_unique<Chunk>());
        }
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return;
    }
    writing_ = true;
    try {
        for (int i = 0; i < kThreads; ++i) {
            threads_.emplace_back([this] {
                std::unique_lock lock(mutex_);
                Work(lock, true);
            });
        }
    } catch (const std::system_error&) {
        // Fewer threads to be had: those there are do the work; without any, Add and Finish.
    }
}

CsvExportStream::~CsvExportStream() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        dropping_ = true;
    }
    changed_.notify_all();
}

void CsvExportStream::Add(int slot, std::string_view rowText) {
    if (!writing_ || slot != added_ + 1) return;
    added_ = slot;
    rowTexts_[static_cast<std::size_t>((slot - 1) % slotsHeld_)] = rowText;
    // The load may write slot + 1 once the slot that shares its memory is formatted.
    const int mustBeFormatted = slot + 1 - slotsHeld_;
    // The lock is taken only when a chunk is whole, or to wait for the threads.
    if (slot % chunkSlots_ != 0 && mustBeFormatted <= formattedSeen_) return;
    std::unique_lock lock(mutex_);
    published_ = slot;
    if (threads_.empty()) {
        Work(lock, false);
    } else {
        changed_.notify_all();
        changed_.wait(lock, [&] { return formattedThrough_ >= mustBeFormatted; });
    }
    formattedSeen_ = formattedThrough_;
}

std::string CsvExportStream::Finish() {
    if (finished_) return WriteFailedStatus(path_, "written already");
    finished_ = true;
    if (writing_) {
        std::unique_lock lock(mutex_);
        published_ = added_;
        finishing_ = true;
        if (threads_.empty()) {
            Work(lock, true);
        } else {
            lock.unlock();
            changed_.notify_all();
            for (std::jthread& thread : threads_) thread.join();
        }
    }
    if (outOfMemory_) return WriteFailedStatus(path_, std::generic_category().message(ENOMEM));
    if (!writer_.Commit()) return WriteFailedStatus(path_, writer_.Error());
    return path_ + std::string(kHasBeenWritten);
}

void CsvExportStream::Work(std::unique_lock<std::mutex>& lock, bool wait) {
    for (;;) {
        if (dropping_) return;
        // Writing first: it frees a buffer, and keeps the file going.
        if (CanWrite()) {
            WriteChunk(lock);
        } else if (CanFormat()) {
            FormatChunk(lock);
        } else if (!wait || (finishing_ && nextToWrite_ == nextToFormat_ &&
                             nextToFormat_ * chunkSlots_ >= published_)) {
            return;
        } else {
            changed_.wait(lock);
        }
    }
}

bool CsvExportStream::CanWrite() const {
    return !writerBusy_ && nextToWrite_ < nextToFormat_ && ChunkOf(nextToWrite_).Formatted;
}

bool CsvExportStream::CanFormat() const {
    const int first = nextToFormat_ * chunkSlots_ + 1;
    const bool whole = published_ >= first + chunkSlots_ - 1;
    return !freeBuffers_.empty() && (whole || (finishing_ && published_ >= first));
}

CsvExportStream::Chunk& CsvExportStream::ChunkOf(int index) const {
    return *chunks_[static_cast<std::size_t>(index) % chunks_.size()];
}

void CsvExportStream::FormatChunk(std::unique_lock<std::mutex>& lock) {
    Chunk& chunk = ChunkOf(nextToFormat_);
    chunk.First = nextToFormat_ * chunkSlots_ + 1;
    chunk.Last = std::min(chunk.First + chunkSlots_ - 1, published_);
    chunk.Bytes = freeBuffers_.back();
    chunk.Formatted = false;
    freeBuffers_.pop_back();
    ++nextToFormat_;
    // After a write that failed, the lines are not formatted: the load goes on to its end all
    // the same, and Finish tells the failure.
    const bool wanted = !writeFailed_;
    lock.unlock();
    char* out = chunk.Bytes;
    if (wanted) {
        for (int slot = chunk.First; slot <= chunk.Last; ++slot) {
            const auto index = static_cast<std::size_t>((slot - 1) % slotsHeld_);
            const std::string_view next =
                slot < chunk.Last ? rowTexts_[(index + 1) % rowTexts_.size()] : std::string_view{};
            out = lines_->WriteLine(out, slot, rowTexts_[index], next);
        }
    }
    chunk.Size = static_cast<std::size_t>(out - chunk.Bytes);
    chunk.TextEnd = TextEndOf(chunk.Last);
    lock.lock();
    chunk.Formatted = true;
    // Chunks are taken in order but may be formatted out of it.
    for (int index = (formattedThrough_ / chunkSlots_); index < nextToFormat_; ++index) {
        const Chunk& next = ChunkOf(index);
        if (next.First != formattedThrough_ + 1 || !next.Formatted) break;
        formattedThrough_ = next.Last;
    }
    changed_.notify_all();
}

void CsvExportStream::WriteChunk(std::unique_lock<std::mutex>& lock) {
    Chunk& chunk = ChunkOf(nextToWrite_);
    writerBusy_ = true;
    const bool wanted = !writeFailed_;
    lock.unlock();
    bool ok = true;
    bool outOfMemory = false;
    if (wanted) {
        try {
            writer_.Write({chunk.Bytes, chunk.Size});
            ok = writer_.Ok();
        } catch (const std::bad_alloc&) {
            // The text of a failure that could not be had: nothing more is written.
            ok = false;
            outOfMemory = true;
        }
    }
    // Chunks are written in order: the text before the end of this one's rows is read no
    // more. It goes back a few megabytes at a time (each time a call that stops the other
    // cores a moment).
    if (chunk.TextEnd != 0) textReleaser_->PassedTo(chunk.TextEnd);
    lock.lock();
    writeFailed_ = writeFailed_ || !ok;
    outOfMemory_ = outOfMemory_ || outOfMemory;
    freeBuffers_.push_back(chunk.Bytes);
    ++nextToWrite_;
    writerBusy_ = false;
    changed_.notify_all();
}

std::size_t CsvExportStream::TextEndOf(int slot) const {
    if (!rowTextSource_) return 0;
    const std::string_view text = rowTexts_[static_cast<std::size_t>((slot - 1) % slotsHeld_)];
    const std::string_view source = rowTextSource_->View();
    const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t end = address(text.data() + text.size());
    if (text.empty() || end < address(source.data()) ||
        end > address(source.data() + source.size())) {
        return 0;
    }
    return end - address(source.data());
}

}  // namespace kelvra
