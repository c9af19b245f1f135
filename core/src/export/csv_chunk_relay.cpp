#include "export/csv_chunk_relay.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kelvra/large_buffer.h"

namespace kelvra::detail {
namespace {

// Buffers for the chunks: one for each thread to format into, and two for chunks that wait
// their turn to be written, so that neither thread waits for the other as a rule.
constexpr int kBuffers = 4;

struct Buffer {
    LargeBuffer<char> Bytes;
    std::size_t Size = 0;
};

// What both threads share. `mutex_` guards which buffers are free, which chunks are formatted,
// the next chunk to take and the stop; the rest is set once.
class Relay {
  public:
    Relay(const CsvLineFormatter& lines, int last)
        : lines_(lines),
          last_(last),
          chunks_((last + kRecordsPerChunk - 1) / kRecordsPerChunk),
          formatted_(static_cast<std::size_t>(chunks_), nullptr) {
        const std::size_t room = static_cast<std::size_t>(kRecordsPerChunk) * lines.LineRoom();
        buffers_.resize(kBuffers);
        for (Buffer& buffer : buffers_) {
            buffer.Bytes = AllocateLarge<char>(room);
            free_.push_back(&buffer);
        }
    }

    // The helper: formats chunks until none is left or the writing stopped.
    void FormatChunks() {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopped_ || NoChunkLeft() || !free_.empty(); });
            if (stopped_ || NoChunkLeft()) return;
            FormatNextChunk(lock);
            lock.unlock();
            changed_.notify_all();
        }
    }

    // This thread: writes every chunk in order, formatting whichever it can while the next to
    // write is not ready.
    void WriteChunks(TextFileWriter& writer) {
        for (int next = 0; next < chunks_ && writer.Ok();) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock,
                          [&] { return IsFormatted(next) || (!NoChunkLeft() && !free_.empty()); });
            if (!IsFormatted(next)) {
                FormatNextChunk(lock);
                continue;
            }
            Buffer* buffer = std::exchange(formatted_[static_cast<std::size_t>(next)], nullptr);
            lock.unlock();
            writer.Write({buffer->Bytes.get(), buffer->Size});
            ++next;
            lock.lock();
            free_.push_back(buffer);
            lock.unlock();
            changed_.notify_all();
        }
    }

    // Lets the helper go, whatever is left to format.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

  private:
    bool NoChunkLeft() const { return nextToTake_ >= chunks_; }
    bool IsFormatted(int chunk) const {
        return formatted_[static_cast<std::size_t>(chunk)] != nullptr;
    }

    // Takes the next chunk and a free buffer, which there must be, and formats the chunk into
    // the buffer with `lock` let go meanwhile.
    void FormatNextChunk(std::unique_lock<std::mutex>& lock) {
        Buffer* buffer = free_.back();
        free_.pop_back();
        const int chunk = nextToTake_++;
        lock.unlock();
        const int first = chunk * kRecordsPerChunk + 1;
        const int last = std::min(last_, first + kRecordsPerChunk - 1);
        char* out = buffer->Bytes.get();
        for (int slot = first; slot <= last; ++slot) out = lines_.WriteLine(out, slot);
        buffer->Size = static_cast<std::size_t>(out - buffer->Bytes.get());
        lock.lock();
        formatted_[static_cast<std::size_t>(chunk)] = buffer;
    }

    const CsvLineFormatter& lines_;
    const int last_;
    const int chunks_;
    std::vector<Buffer> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Buffer*> free_;
    std::vector<Buffer*> formatted_;  // by chunk: formatted and not yet written
    int nextToTake_ = 0;
    bool stopped_ = false;
};

}  // namespace

void WriteLinesOnTwoThreads(const CsvLineFormatter& lines, int last, TextFileWriter& writer) {
    if (last < 1) return;
    Relay relay(lines, last);
    std::jthread helper;
    try {
        helper = std::jthread([&relay] { relay.FormatChunks(); });
    } catch (const std::system_error&) {
        // No second thread to be had: this one formats every chunk.
    }
    // The helper is let go before it is waited for, however this thread leaves.
    const struct StopOnExit {
        Relay& Stopped;
        ~StopOnExit() { Stopped.Stop(); }
    } stopOnExit{relay};
    relay.WriteChunks(writer);
}

}  // namespace kelvra::detail
