/*
 * Recognises compressed data and tar archives by comparing leading bytes with known marks.
 * CompressionOf does the matching; CompressionOfFile feeds it the start of a file, and
 * StartsStream reuses it to tell whether another stream follows, with an exception for lz4.
 */
#include "load/unpack/compression.h"

namespace kelvra::detail {
namespace {

constexpr std::string_view kGzipMark("\x1f\x8b\x08", 3);
// The length is given because the mark ends in a zero byte, which a plain C string would lose. The
// literal is split so that the '7' isn't read as part of the hex escape.
constexpr std::string_view kXzMark(
    "\xfd"
    "7zXZ\0",
    6);
constexpr std::string_view kZstdMark("\x28\xb5\x2f\xfd", 4);
constexpr std::string_view kLz4Mark("\x04\x22\x4d\x18", 4);
// "BZh", the block size '1' to '9', then the mark of the first block or of the stream's end.
constexpr std::string_view kBzip2Mark("BZh", 3);
constexpr std::string_view kBzip2BlockMark("\x31\x41\x59\x26\x53\x59", 6);
constexpr std::string_view kBzip2EndMark("\x17\x72\x45\x38\x50\x90", 6);

// A skippable frame of the zstd and lz4 formats: 0x184D2A50 to 0x184D2A5F, little-endian.
bool IsSkippableFrame(std::string_view bytes) {
    return bytes.size() >= 4 && (static_cast<unsigned char>(bytes[0]) & 0xf0) == 0x50 &&
           bytes.substr(1, 3) == "\x2a\x4d\x18";
}

bool IsBzip2Start(std::string_view bytes) {
    // 10 bytes are 3 of "BZh", 1 digit and 6 of the block or end mark.
    if (bytes.size() < 10 || !bytes.starts_with(kBzip2Mark) || bytes[3] < '1' || bytes[3] > '9') {
        return false;
    }
    const std::string_view block = bytes.substr(4, 6);
    return block == kBzip2BlockMark || block == kBzip2EndMark;
}

// The offset of the "ustar" mark in a tar header.
constexpr std::size_t kTarMarkOffset = 257;

}  // namespace

Compression CompressionOf(std::string_view firstBytes) {
    if (firstBytes.starts_with(kGzipMark)) return Compression::Gzip;
    if (IsBzip2Start(firstBytes)) return Compression::Bzip2;
    if (firstBytes.starts_with(kXzMark)) return Compression::Xz;
    if (firstBytes.starts_with(kZstdMark) || IsSkippableFrame(firstBytes)) {
        return Compression::Zstd;
    }
    if (firstBytes.starts_with(kLz4Mark)) return Compression::Lz4;
    return Compression::None;
}

bool StartsStream(Compression compression, std::string_view bytes) {
    // CompressionOf reports a skippable frame as zstd, so without this line one between lz4 frames
    // would not count as a further lz4 stream.
    if (compression == Compression::Lz4 && IsSkippableFrame(bytes)) return true;
    return compression != Compression::None && CompressionOf(bytes) == compression;
}

bool LooksLikeTarArchive(std::string_view firstBytes) {
    return firstBytes.size() >= kTarHeaderBytes && firstBytes.substr(kTarMarkOffset, 5) == "ustar";
}

Compression CompressionOfFile(const DumpFile& file) {
    char start[kCompressionMarkBytes];
    std::size_t got = 0;
    // A read may give fewer bytes than asked; only 0 ends the loop early, and a short file is then
    // judged by the bytes it has.
    while (got < sizeof start) {
        const std::size_t more = file.ReadAt(start + got, sizeof start - got, got);
        if (more == 0) break;
        got += more;
    }
    return CompressionOf(std::string_view(start, got));
}

}  // namespace kelvra::detail
