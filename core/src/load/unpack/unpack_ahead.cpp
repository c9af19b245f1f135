/*
 * Passes text from an unpacking thread to the reader through a bounded queue of chunks, or unpacks
 * directly in Read when there is no thread. The mutex guards the queue, ended_ and error_; stream_
 * is used outside it, by one side only. Each side waits on changed_ for the other.
 */
#include "load/unpack/unpack_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "system/usable_cores.h"

namespace kelvra::detail {

UnpackAhead::UnpackAhead(const DumpFile& file, Compression compression)
    : stream_(file, compression), machineLimit_(TextMemoryLimit::OfMachine().Bytes()) {
    if (UsableCores() < 2) return;
    try {
        thread_ = std::jthread([this](std::stop_token stop) { Unpack(stop); });
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: the text is unpacked as it is read.
    }
}

UnpackAhead::~UnpackAhead() {
    if (!threaded_) return;
    thread_.request_stop();
    changed_.notify_all();
}

// Unpacks up to `size` bytes into `into` (UnpackedStream::Read); throws std::bad_alloc once the
// text looks like a bomb.
std::size_t UnpackAhead::ReadChunk(char* into, std::size_t size) {
    const std::size_t got = stream_.Read(into, size);
    // Checked after each read, so the chunk that gives the bomb away is never handed out.
    if (stream_.LooksLikeBomb(machineLimit_)) throw std::bad_alloc();
    return got;
}

void UnpackAhead::Unpack(std::stop_token stop) {
    try {
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex_);
                // Waits for a free place before unpacking; a stop request ends the wait too, hence
                // the test after it.
                changed_.wait(lock, stop, [this] { return chunks_.size() < kChunksAhead; });
                if (stop.stop_requested()) return;
            }
            std::vector<char> chunk(kChunkBytes);
            chunk.resize(ReadChunk(chunk.data(), chunk.size()));
            const bool atEnd = stream_.AtEnd();
            {
                const std::lock_guard lock(mutex_);
                if (!chunk.empty()) chunks_.push_back(std::move(chunk));
                // Set under the same lock as the last chunk is queued, so the reader can't see the
                // end without that chunk.
                ended_ = atEnd;
            }
            changed_.notify_all();
            if (atEnd) return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            ended_ = true;
        }
        changed_.notify_all();
    }
}

std::size_t UnpackAhead::Read(char* into, std::size_t size) {
    if (!threaded_) return ReadChunk(into, size);
    std::size_t done = 0;
    std::unique_lock lock(mutex_);
    while (done < size) {
        changed_.wait(lock, [this] { return !chunks_.empty() || ended_; });
        // The queue is empty and the thread is done: an error surfaces only here, after the chunks
        // unpacked before it.
        if (chunks_.empty()) {
            if (error_) std::rethrow_exception(error_);
            break;
        }
        const std::vector<char>& front = chunks_.front();
        // With 48,576 bytes left in the front chunk and 100,000 wanted, this copies 48,576, and
        // the next round takes 51,424 from the following chunk.
        const std::size_t now = std::min(front.size() - frontTaken_, size - done);
        std::memcpy(into + done, front.data() + frontTaken_, now);
        done += now;
        frontTaken_ += now;
        if (frontTaken_ == front.size()) {
            chunks_.pop_front();
            frontTaken_ = 0;
            // A place is free again, which the thread may be waiting for.
            changed_.notify_all();
        }
    }
    return done;
}

}  // namespace kelvra::detail
