// The text a compressed dump file holds, unpacked from its start to its end a part at a time,
// streams of the same format one after another (as pigz, pbzip2 or cat of two files write
// them) read as one. Internal to the loader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "load/dump_file.h"
#include "load/unpack/compression.h"
#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class UnpackedStream {
  public:
    // Compressed bytes read from the file at a time.
    static constexpr std::size_t kInputBytes = std::size_t{256} << 10;

    // Unpacks the open `file`, which must outlive the stream, as `compression` (not None).
    // Throws std::bad_alloc.
    UnpackedStream(const DumpFile& file, Compression compression);

    // Unpacks into `into` up to `size` bytes; returns how many, fewer only at the end of the
    // text: the end of the file's last stream, or damage. Throws std::system_error when the
    // file can't be read, std::bad_alloc when the format's library finds no memory.
    std::size_t Read(char* into, std::size_t size);

    // Whether the text has ended: the file's streams are all unpacked, or damage stopped them.
    bool AtEnd() const { return ended_; }
    // Whether the compressed data are corrupt or cut short: the text ends where the damage
    // begins. Trailing zero bytes after a whole stream (padding) are no damage.
    bool Damaged() const { return damaged_; }
    // Bytes of text given so far.
    std::uint64_t Given() const { return given_; }

    // A text this many times the compressed bytes it came from is no dump a tool wrote (gzip
    // packs a dump about 3 times, xz and zstd at their best some 10 times, 20 with long
    // windows), but a compression bomb: a few kB that unpack to gigabytes of the same byte.
    static constexpr std::uint64_t kMostPlausibleRatio = 100;
    // The text from which on that ratio is looked at, unless the memory allows less: a small
    // file may well pack better.
    static constexpr std::uint64_t kRatioCheckedFromBytes = std::uint64_t{1} << 30;
    // Whether the text given so far is a compression bomb: more than both `mostTextBytes` (what
    // the reader could hold) or kRatioCheckedFromBytes, whichever is less, and
    // kMostPlausibleRatio times the bytes of the file read.
    bool LooksLikeBomb(std::uint64_t mostTextBytes) const {
        return given_ > std::min(mostTextBytes, kRatioCheckedFromBytes) &&
               given_ / kMostPlausibleRatio > fileOffset_;
    }
    // Bytes of the file read so far.
    std::uint64_t FileBytesRead() const { return fileOffset_; }

  private:
    bool Refill();
    void AfterStream();
    void Stop(bool damaged);

    const DumpFile& file_;
    Compression compression_;
    std::unique_ptr<Unpacker> unpacker_;
    std::vector<unsigned char> input_;
    std::size_t inputFrom_ = 0;  // unused input is [inputFrom_, inputTo_)
    std::size_t inputTo_ = 0;
    bool fileEnded_ = false;
    std::uint64_t fileOffset_ = 0;
    std::uint64_t given_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};

}  // namespace kelvra::detail
