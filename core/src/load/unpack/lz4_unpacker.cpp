#include "load/unpack/lz4_unpacker.h"

#include <new>
#include <string_view>

namespace kelvra::detail {

Lz4Unpacker::Lz4Unpacker() {
    if (LZ4F_isError(LZ4F_createDecompressionContext(&context_, LZ4F_VERSION))) {
        throw std::bad_alloc();
    }
}

Lz4Unpacker::~Lz4Unpacker() {
    LZ4F_freeDecompressionContext(context_);
}

Unpacker::Step Lz4Unpacker::Unpack(std::span<const unsigned char> input, std::span<char> output,
                                   bool /*inputEnds*/) {
    std::size_t given = output.size();
    std::size_t taken = input.size();
    const std::size_t result =
        LZ4F_decompress(context_, output.data(), &given, input.data(), &taken, nullptr);
    Step step{.Taken = taken, .Given = given};
    if (LZ4F_isError(result)) {
        // The error's code is no part of the library's stable interface; its name is.
        if (std::string_view(LZ4F_getErrorName(result)) == "ERROR_allocation_failed") {
            throw std::bad_alloc();
        }
        step.After = State::Damaged;
    } else {
        // 0: the frame is decoded and all of it given.
        step.After = result == 0 ? State::Ended : State::GoesOn;
    }
    return step;
}

void Lz4Unpacker::NextStream() {
    LZ4F_resetDecompressionContext(context_);
}

}  // namespace kelvra::detail
