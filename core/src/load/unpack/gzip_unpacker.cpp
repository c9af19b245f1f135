#include "load/unpack/gzip_unpacker.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kelvra::detail {
namespace {

// zlib's window of 32 kB, and 16 for the gzip wrapper rather than zlib's own.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

}  // namespace

GzipUnpacker::GzipUnpacker() {
    if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) throw std::bad_alloc();
}

GzipUnpacker::~GzipUnpacker() {
    inflateEnd(&stream_);
}

Unpacker::Step GzipUnpacker::Unpack(std::span<const unsigned char> input, std::span<char> output,
                                    bool /*inputEnds*/) {
    const auto in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT_MAX));
    const auto out = static_cast<uInt>(std::min<std::size_t>(output.size(), UINT_MAX));
    stream_.next_in = const_cast<Bytef*>(input.data());  // zlib's API is older than const
    stream_.avail_in = in;
    stream_.next_out = reinterpret_cast<Bytef*>(output.data());
    stream_.avail_out = out;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    Step step{.Taken = in - stream_.avail_in, .Given = out - stream_.avail_out};
    switch (result) {
        case Z_OK:
        case Z_BUF_ERROR:  // no progress was possible: more input, or more room, is wanted
            step.After = State::GoesOn;
            break;
        case Z_STREAM_END:
            step.After = State::Ended;
            break;
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
            step.After = State::Damaged;
            break;
    }
    return step;
}

void GzipUnpacker::NextStream() {
    inflateReset(&stream_);
}

}  // namespace kelvra::detail
