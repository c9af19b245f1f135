// The whole text of a compressed dump file, unpacked into memory of its own that grows as the
// text does, within what the machine can hold. Internal to the loader; DumpText::ReadFile
// calls it for a compressed file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra/large_buffer.h"
#include "load/dump_file.h"
#include "load/text_memory_limit.h"
#include "load/unpack/compression.h"

namespace kelvra::detail {

struct WholeUnpackedText {
    LargeBuffer<char> Bytes;  // Size bytes of text and a '\0' after them; null for a tar archive
    std::size_t Size = 0;
    // The compressed data are corrupt or cut short: the text is what came before the damage.
    bool Damaged = false;
    // The text is a tar archive, which is not read: Bytes is null.
    bool TarArchive = false;
    // Bytes of the file read: all of them, unless damage stopped the reading.
    std::uint64_t FileBytesRead = 0;
};

// Unpacks the whole of the open `file` as `compression` (not None). The text takes memory as
// it grows, never more than `limit` allows. Throws std::bad_alloc when the text would grow past
// that (a file too large for memory, such as a compression bomb: a few kB that unpack to
// gigabytes), or the format's library finds no memory; std::system_error when the file can't
// be read.
WholeUnpackedText UnpackWholeText(const DumpFile& file, Compression compression,
                                  TextMemoryLimit& limit);

}  // namespace kelvra::detail
