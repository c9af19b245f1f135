#include "load/unpack/xz_unpacker.h"

#include <cstdint>
#include <new>

namespace kelvra::detail {

XzUnpacker::XzUnpacker() {
    Begin();
}

XzUnpacker::~XzUnpacker() {
    lzma_end(&stream_);
}

void XzUnpacker::Begin() {
    // No memory limit of liblzma's own: the dictionary a file asks for is allocated, or the
    // load ends as too large for memory.
    if (lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        throw std::bad_alloc();
    }
}

Unpacker::Step XzUnpacker::Unpack(std::span<const unsigned char> input, std::span<char> output,
                                  bool inputEnds) {
    stream_.next_in = input.data();
    stream_.avail_in = input.size();
    stream_.next_out = reinterpret_cast<std::uint8_t*>(output.data());
    stream_.avail_out = output.size();
    const lzma_ret result = lzma_code(&stream_, inputEnds ? LZMA_FINISH : LZMA_RUN);
    Step step{.Taken = input.size() - stream_.avail_in, .Given = output.size() - stream_.avail_out};
    switch (result) {
        case LZMA_OK:
        case LZMA_BUF_ERROR:  // no progress was possible: more input, or more room, is wanted
            step.After = State::GoesOn;
            break;
        case LZMA_STREAM_END:
            step.After = State::Ended;
            break;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            throw std::bad_alloc();
        default:  // LZMA_FORMAT_ERROR, LZMA_OPTIONS_ERROR, LZMA_DATA_ERROR, LZMA_PROG_ERROR
            step.After = State::Damaged;
            break;
    }
    return step;
}

void XzUnpacker::NextStream() {
    lzma_end(&stream_);
    stream_ = LZMA_STREAM_INIT;
    Begin();
}

}  // namespace kelvra::detail
