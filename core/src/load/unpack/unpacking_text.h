// The text of a compressed dump file, unpacked into one piece of memory that grows as the text
// does and never moves, within what the machine can hold: on a thread of its own where a second
// core is free, so that a load parses the text that is there while the rest is unpacked.
// Internal to the loader; DumpText::ReadFile and LoadSqlDump read compressed files through it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>

#include "kelvra/large_buffer.h"
#include "load/dump_file.h"
#include "load/text_memory_limit.h"
#include "load/unpack/compression.h"
#include "load/unpack/unpacked_stream.h"

namespace kelvra::detail {

class UnpackingText {
  public:
    // Text unpacked at a time: between two looks at the limit, and the least the reader is
    // handed at a time while the text grows.
    static constexpr std::size_t kStepBytes = std::size_t{1} << 20;

    // Starts unpacking the open `file`, which must outlive this, as `compression` (not None):
    // on a thread of its own when a second core is free, otherwise a step at a time as the
    // reader waits for it. The text may grow to what `limit` allows. `stepBytes` is for the
    // tests. Throws std::bad_alloc when no address space can be reserved for the text.
    UnpackingText(const DumpFile& file, Compression compression, TextMemoryLimit limit,
                  std::size_t stepBytes = kStepBytes);
    // Stops the thread, if any, and waits for it.
    ~UnpackingText();
    UnpackingText(const UnpackingText&) = delete;
    UnpackingText& operator=(const UnpackingText&) = delete;

    // Waits until the text holds more than `size` bytes, or has ended; returns how many it
    // holds then. Those bytes, from Data() on, stay as they are while the unpacking goes on
    // past them. Once the text before it has been handed out, throws what stopped the
    // unpacking: std::bad_alloc when the text would grow past the limit (a file too large for
    // memory), when it is a compression bomb (UnpackedStream::LooksLikeBomb: a few kB that
    // unpack to gigabytes) or the format's library finds no memory; std::system_error when
    // the file can't be read.
    std::size_t WaitBeyond(std::size_t size);
    // Whether the size WaitBeyond returned last is the whole text.
    bool Ended() const { return endSeen_; }
    // The size WaitBeyond returned last.
    std::size_t HandedOut() const { return handedOut_; }
    const char* Data() const { return bytes_.get(); }

    // Once ended: the text is a tar archive, of which nothing is handed out; the compressed
    // data are corrupt or cut short, and the text is what came before the damage; the bytes of
    // the file read, all of them unless damage stopped the reading.
    bool TarArchive() const { return tarArchive_; }
    bool Damaged() const { return stream_.Damaged(); }
    std::uint64_t FileBytesRead() const { return stream_.FileBytesRead(); }

    // Stops the unpacking and hands over the memory of the text's first `size` bytes (at most
    // what WaitBeyond returned last), with a '\0' after them. The memory past them goes back
    // to the system. Nothing may be read through Data() afterwards.
    LargeBuffer<char> Take(std::size_t size);

  private:
    bool Step();
    void Unpack(std::stop_token stop);
    void Stop();

    UnpackedStream stream_;  // the unpacking's alone while it runs
    TextMemoryLimit limit_;  // the same
    std::size_t stepBytes_;
    LargeBuffer<char> bytes_;
    std::size_t reserved_ = 0;
    std::size_t unpacked_ = 0;  // the unpacking's alone: bytes written
    bool tarChecked_ = false;   // the same

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t shown_ = 0;  // bytes the reader may read
    bool ended_ = false;     // shown_ is the whole text, or unpacking stopped at error_
    std::exception_ptr error_;
    bool tarArchive_ = false;
    // The reader's own: WaitBeyond returned the whole text; the size it returned last.
    bool endSeen_ = false;
    std::size_t handedOut_ = 0;
    bool threaded_ = false;
    // Last, so that it is joined before anything it uses goes.
    std::jthread thread_;
};

}  // namespace kelvra::detail
