// The lz4 frame format (what the lz4 tool writes), through liblz4. Internal to the loader.
#pragma once

#include <lz4frame.h>

#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class Lz4Unpacker final : public Unpacker {
  public:
    Lz4Unpacker();  // throws std::bad_alloc
    ~Lz4Unpacker() override;
    Lz4Unpacker(const Lz4Unpacker&) = delete;
    Lz4Unpacker& operator=(const Lz4Unpacker&) = delete;

    // Each frame is a stream (Ended at its end); skippable frames give nothing.
    Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                bool inputEnds) override;
    void NextStream() override;

  private:
    LZ4F_dctx* context_ = nullptr;
};

}  // namespace kelvra::detail
