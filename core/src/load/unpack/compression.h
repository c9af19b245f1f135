// The compressions a dump file may come in, known by the first bytes of the file, whatever its
// name. Internal to the loader.
#pragma once

#include <cstddef>
#include <string_view>

#include "load/dump_file.h"

namespace kelvra::detail {

enum class Compression { None, Gzip, Bzip2, Xz, Zstd, Lz4 };

// The bytes at the start of a file that CompressionOf looks at.
inline constexpr std::size_t kCompressionMarkBytes = 10;

// The compression whose mark the file starts with: the gzip, bzip2, xz, zstd or lz4 frame
// format's magic number (bzip2 with the mark of its first block or of its end), or a skippable
// frame, which pzstd writes first (zstd). None for any other start, also a start shorter than
// the mark.
Compression CompressionOf(std::string_view firstBytes);

// The compression of the open `file`, by its first bytes (CompressionOf). Throws
// std::system_error when they can't be read.
Compression CompressionOfFile(const DumpFile& file);

// Whether `bytes`, the first bytes of a stream of `compression`, begin another stream of it:
// the next member of a file that holds several (as pigz, pbzip2 or cat of two files write).
bool StartsStream(Compression compression, std::string_view bytes);

// The bytes at the start of unpacked data that LooksLikeTarArchive looks at.
inline constexpr std::size_t kTarHeaderBytes = 512;

// Whether unpacked data that begin with `firstBytes` are a tar archive: the "ustar" mark of
// its first header (POSIX and GNU tar write it).
bool LooksLikeTarArchive(std::string_view firstBytes);

}  // namespace kelvra::detail
