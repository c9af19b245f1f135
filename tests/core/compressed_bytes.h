// Compressing bytes the way the usual tools do (gzip, bzip2, xz, zstd and lz4), through the
// formats' own libraries, for the tests of compressed dumps.
#pragma once

#include <bzlib.h>
#include <lz4frame.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "load/unpack/compression.h"

namespace kelvra::testing {

// Packs bytes in memory with five compression libraries and returns the result as a string. The
// one-shot functions share a pattern: size the buffer for the worst case, compress, check for
// failure and cut the string to the bytes written. Failures surface as std::runtime_error naming
// the library call. Compressed picks one of them by enum value, while ZstdOfZeros streams its
// input, so that a huge size never has to fit in memory.
inline std::string Gzip(std::string_view text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // Must follow deflateInit2, because the bound depends on the stream's settings.
    std::string packed(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    // Comes before the check so that the stream's memory is freed on failure too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return packed;
}

inline std::string Bzip2(std::string_view text) {
    // The bzip2 manual's worst case, 1% plus 600 bytes: 1000 bytes of text get 1610.
    std::string packed(text.size() + text.size() / 100 + 600, '\0');
    // Goes in as the buffer's capacity and comes back as the compressed length.
    auto size = static_cast<unsigned>(packed.size());
    if (BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char*>(text.data()),
                                 static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK) {
        throw std::runtime_error("BZ2_bzBuffToBuffCompress");
    }
    packed.resize(size);
    return packed;
}

inline std::string Xz(std::string_view text) {
    std::string packed(lzma_stream_buffer_bound(text.size()), '\0');
    // The encoder starts writing at this offset and moves it to the end of its output, so it has
    // to begin at 0.
    std::size_t size = 0;
    if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                                reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                reinterpret_cast<std::uint8_t*>(packed.data()), &size,
                                packed.size()) != LZMA_OK) {
        throw std::runtime_error("lzma_easy_buffer_encode");
    }
    packed.resize(size);
    return packed;
}

inline std::string Zstd(std::string_view text) {
    std::string packed(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size =
        ZSTD_compress(packed.data(), packed.size(), text.data(), text.size(), 3);
    // The returned number is either a length or an error code, so it must be tested before it is
    // used as a size.
    if (ZSTD_isError(size)) throw std::runtime_error("ZSTD_compress");
    packed.resize(size);
    return packed;
}

inline std::string Lz4(std::string_view text) {
    // The null preferences must be the same here and in the compress call, or the bound would not
    // fit the frame.
    std::string packed(LZ4F_compressFrameBound(text.size(), nullptr), '\0');
    const std::size_t size =
        LZ4F_compressFrame(packed.data(), packed.size(), text.data(), text.size(), nullptr);
    if (LZ4F_isError(size)) throw std::runtime_error("LZ4F_compressFrame");
    packed.resize(size);
    return packed;
}

// `text` compressed as `compression`; None gives it as it is.
inline std::string Compressed(detail::Compression compression, std::string_view text) {
    switch (compression) {
        case detail::Compression::Gzip:
            return Gzip(text);
        case detail::Compression::Bzip2:
            return Bzip2(text);
        case detail::Compression::Xz:
            return Xz(text);
        case detail::Compression::Zstd:
            return Zstd(text);
        case detail::Compression::Lz4:
            return Lz4(text);
        case detail::Compression::None:
            // Leaves the switch for the plain copy below, where a value without a case of its own
            // would end up too.
            break;
    }
    return std::string(text);
}

// `zeros` zero bytes as one zstd frame of a few kB: a compression bomb.
inline std::string ZstdOfZeros(std::size_t zeros) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // The same 1 MiB block is fed again and again, so the input's memory use does not grow with
    // `zeros`.
    const std::string block(std::size_t{1} << 20, '\0');
    std::string out(ZSTD_CStreamOutSize(), '\0');
    std::string packed;
    std::size_t left = zeros;
    // Runs at least once, so zero bytes still give a complete, empty frame.
    do {
        const std::size_t now = std::min(left, block.size());
        left -= now;
        // Only the last block ends the frame: 2.5 MiB go in as 1 and 1 with continue, then 0.5
        // with end.
        const ZSTD_EndDirective mode = left == 0 ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer in{block.data(), now, 0};
        std::size_t remaining = 0;
        // One call may not take all input or flush all output. A middle block is done once its
        // input is consumed, the last one only when zstd reports nothing left to write; stopping
        // sooner would cut the frame short.
        do {
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            remaining = ZSTD_compressStream2(context, &output, &in, mode);
            if (ZSTD_isError(remaining)) throw std::runtime_error("ZSTD_compressStream2");
            packed.append(out.data(), output.pos);
        } while (mode == ZSTD_e_end ? remaining != 0 : in.pos < in.size);
    } while (left > 0);
    ZSTD_freeCCtx(context);
    return packed;
}

}  // namespace kelvra::testing
