// The text of a compressed dump file unpacked on a thread of its own, up to a few chunks ahead
// of its reader, so that unpacking and parsing overlap where two cores are free. Internal to
// the loader; the load in pieces (DumpPieceReader) reads through it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "load/dump_file.h"
#include "load/text_memory_limit.h"
#include "load/unpack/compression.h"
#include "load/unpack/unpacked_stream.h"

namespace kelvra::detail {

class UnpackAhead {
  public:
    // Text unpacked at a time, and the most chunks unpacked ahead of the reader.
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static constexpr std::size_t kChunksAhead = 4;

    // Unpacks the open `file`, which must outlive this, as `compression` (not None): on a
    // thread of its own when a second core is free, otherwise as it is read. The text is
    // never held whole, so it may grow past what the machine could hold, but not as a
    // compression bomb (UnpackedStream::LooksLikeBomb, with what the machine could hold): a
    // bomb ends the unpacking with std::bad_alloc, a file too large for memory, rather than
    // after minutes of unpacking nothing. Throws std::bad_alloc.
    UnpackAhead(const DumpFile& file, Compression compression);
    // Stops the thread, if any, and waits for it.
    ~UnpackAhead();
    UnpackAhead(const UnpackAhead&) = delete;
    UnpackAhead& operator=(const UnpackAhead&) = delete;

    // As UnpackedStream::Read: up to `size` bytes of the text into `into`, fewer only at its
    // end. Throws what unpacking threw (std::system_error, std::bad_alloc) once the text
    // before it is read.
    std::size_t Read(char* into, std::size_t size);

    // As UnpackedStream's, once Read has come to the end of the text.
    bool Damaged() const { return stream_.Damaged(); }
    std::uint64_t Given() const { return stream_.Given(); }
    std::uint64_t FileBytesRead() const { return stream_.FileBytesRead(); }

  private:
    std::size_t ReadChunk(char* into, std::size_t size);
    void Unpack(std::stop_token stop);

    UnpackedStream stream_;  // the thread's alone while it runs
    // The most text that could be held (TextMemoryLimit::OfMachine), measured at the start.
    std::uint64_t machineLimit_ = 0;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::vector<char>> chunks_;
    std::size_t frontTaken_ = 0;  // bytes of the first chunk already read
    bool ended_ = false;          // the thread has unpacked all it will
    std::exception_ptr error_;
    bool threaded_ = false;
    // Last, so that it is joined before anything it uses goes.
    std::jthread thread_;
};

}  // namespace kelvra::detail
