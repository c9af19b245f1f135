// The xz format, through liblzma. Internal to the loader.
#pragma once

#include <lzma.h>

#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class XzUnpacker final : public Unpacker {
  public:
    XzUnpacker();  // throws std::bad_alloc
    ~XzUnpacker() override;
    XzUnpacker(const XzUnpacker&) = delete;
    XzUnpacker& operator=(const XzUnpacker&) = delete;

    // Streams one after another (xz of several files, cat of two) are one stream here, as
    // xz reads them: Ended comes once, at the end of the input.
    Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                bool inputEnds) override;
    void NextStream() override;

  private:
    void Begin();

    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace kelvra::detail
