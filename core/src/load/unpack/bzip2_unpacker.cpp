/*
 * Feeds libbz2 one call at a time and translates its result codes into steps; the decoder's state
 * lives in stream_ between calls, so input and output may be cut anywhere.
 */
#include "load/unpack/bzip2_unpacker.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kelvra::detail {

Bzip2Unpacker::Bzip2Unpacker() {
    Begin();
}

Bzip2Unpacker::~Bzip2Unpacker() {
    BZ2_bzDecompressEnd(&stream_);
}

void Bzip2Unpacker::Begin() {
    stream_ = bz_stream{};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw std::bad_alloc();
}

Unpacker::Step Bzip2Unpacker::Unpack(std::span<const unsigned char> input, std::span<char> output,
                                     bool /*inputEnds*/) {
    // libbz2 counts in unsigned int, so longer spans are cut to UINT_MAX; the caller offers the
    // rest again, since Taken tells how far the input was used.
    const auto in = static_cast<unsigned>(std::min<std::size_t>(input.size(), UINT_MAX));
    const auto out = static_cast<unsigned>(std::min<std::size_t>(output.size(), UINT_MAX));
    // libbz2's API is older than const.
    stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    stream_.avail_in = in;
    stream_.next_out = output.data();
    stream_.avail_out = out;
    const int result = BZ2_bzDecompress(&stream_);
    Step step{.Taken = in - stream_.avail_in, .Given = out - stream_.avail_out};
    switch (result) {
        // Also the result when nothing moved, so a step with Taken and Given both 0 still goes on.
        case BZ_OK:
            step.After = State::GoesOn;
            break;
        case BZ_STREAM_END:
            step.After = State::Ended;
            break;
        case BZ_MEM_ERROR:
            throw std::bad_alloc();
        default:  // BZ_DATA_ERROR, BZ_DATA_ERROR_MAGIC, BZ_PARAM_ERROR
            step.After = State::Damaged;
            break;
    }
    return step;
}

void Bzip2Unpacker::NextStream() {
    // Must come before Begin, which overwrites stream_ and with it the only pointer to the old
    // decoder's memory.
    BZ2_bzDecompressEnd(&stream_);
    Begin();
}

}  // namespace kelvra::detail
