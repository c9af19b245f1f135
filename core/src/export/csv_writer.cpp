#include "export/csv_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

#include "export/csv_line_formatter.h"
#include "kelvra/csv_export.h"

namespace kelvra::detail {
namespace {

// Records a chunk holds, at most: its lines stay near the processor until they are written.
constexpr int kSlotsPerChunk = 512;
// Buffers for the chunks: one for each thread to format into, one being written, one waiting.
constexpr int kBuffers = 4;
constexpr int kThreads = 2;

}  // namespace

struct CsvWriter::Chunk {
    int First = 0;  // slots First .. Last
    int Last = 0;
    char* Bytes = nullptr;
    std::size_t Size = 0;
    bool Formatted = false;
};

CsvWriter::CsvWriter(const TelemetryProfile& profile, const RecordStore& store, std::string path,
                     std::string_view decimalSeparator, bool threads)
    : path_(std::move(path)),
      writer_(path_),
      slotsHeld_(std::max(store.SlotsHeld(), 1)),
      // No larger than the window, so that the chunk of the slot the load waits for is whole.
      chunkSlots_(std::min(kSlotsPerChunk, slotsHeld_)) {
    if (!writer_.Ok()) return;
    writer_.WriteLine(CsvHeader(profile));
    try {
        lines_ = std::make_unique<CsvLineFormatter>(profile, store, decimalSeparator);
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
    if (!threads) return;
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

CsvWriter::~CsvWriter() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        dropping_ = true;
    }
    changed_.notify_all();
}

void CsvWriter::HoldText(std::shared_ptr<const DumpText> text) {
    if (!writing_ || text == nullptr) return;
    std::shared_ptr<const DumpText> unused;  // let go outside the lock
    const std::lock_guard lock(mutex_);
    // A text that no slot was added from since it came (rows not stored: another day, past
    // the capacity) is read by none.
    if (!heldTexts_.empty() && heldTexts_.back().first == added_ + 1) {
        unused = std::exchange(heldTexts_.back().second, std::move(text));
        return;
    }
    heldTexts_.emplace_back(added_ + 1, std::move(text));
}

void CsvWriter::Add(int slot, std::string_view rowText) {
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

std::string CsvWriter::Finish() {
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

void CsvWriter::Work(std::unique_lock<std::mutex>& lock, bool wait) {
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

bool CsvWriter::CanWrite() const {
    return !writerBusy_ && nextToWrite_ < nextToFormat_ && ChunkOf(nextToWrite_).Formatted;
}

bool CsvWriter::CanFormat() const {
    const int first = nextToFormat_ * chunkSlots_ + 1;
    const bool whole = published_ >= first + chunkSlots_ - 1;
    return !freeBuffers_.empty() && (whole || (finishing_ && published_ >= first));
}

CsvWriter::Chunk& CsvWriter::ChunkOf(int index) const {
    return *chunks_[static_cast<std::size_t>(index) % chunks_.size()];
}

void CsvWriter::FormatChunk(std::unique_lock<std::mutex>& lock) {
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

void CsvWriter::WriteChunk(std::unique_lock<std::mutex>& lock) {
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
    lock.lock();
    writeFailed_ = writeFailed_ || !ok;
    outOfMemory_ = outOfMemory_ || outOfMemory;
    freeBuffers_.push_back(chunk.Bytes);
    ++nextToWrite_;
    writerBusy_ = false;
    // Chunks are written in order, so every line up to this chunk's last is written: the
    // texts that only slots up to it point into are read no more.
    std::vector<std::shared_ptr<const DumpText>> done;
    while (heldTexts_.size() >= 2 && heldTexts_[1].first <= chunk.Last + 1) {
        done.push_back(std::move(heldTexts_.front().second));
        heldTexts_.pop_front();
    }
    changed_.notify_all();
    if (!done.empty()) {
        lock.unlock();
        done.clear();  // memory goes back to the system outside the lock
        lock.lock();
    }
}

}  // namespace kelvra::detail
