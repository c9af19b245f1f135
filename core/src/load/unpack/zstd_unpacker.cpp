#include "load/unpack/zstd_unpacker.h"

#include <new>

namespace kelvra::detail {
namespace {

// Frames written with --long (a window of up to 2 GB) are read as well; the default stops at
// 128 MB. The window is allocated, or the load ends as too large for memory.
constexpr int kLargestWindowLog = 31;

}  // namespace

ZstdUnpacker::ZstdUnpacker() : context_(ZSTD_createDCtx()) {
    if (context_ == nullptr) throw std::bad_alloc();
    ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, kLargestWindowLog);
}

ZstdUnpacker::~ZstdUnpacker() {
    ZSTD_freeDCtx(context_);
}

Unpacker::Step ZstdUnpacker::Unpack(std::span<const unsigned char> input, std::span<char> output,
                                    bool /*inputEnds*/) {
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    ZSTD_outBuffer out{output.data(), output.size(), 0};
    const std::size_t result = ZSTD_decompressStream(context_, &out, &in);
    Step step{.Taken = in.pos, .Given = out.pos};
    if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) throw std::bad_alloc();
        step.After = State::Damaged;
    } else {
        // 0: the frame is decoded and all of it given.
        step.After = result == 0 ? State::Ended : State::GoesOn;
    }
    return step;
}

void ZstdUnpacker::NextStream() {
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
}

}  // namespace kelvra::detail
