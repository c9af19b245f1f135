// The zstd format, through libzstd. Internal to the loader.
#pragma once

#include <zstd.h>
#include <zstd_errors.h>

#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class ZstdUnpacker final : public Unpacker {
  public:
    ZstdUnpacker();  // throws std::bad_alloc
    ~ZstdUnpacker() override;
    ZstdUnpacker(const ZstdUnpacker&) = delete;
    ZstdUnpacker& operator=(const ZstdUnpacker&) = delete;

    // Each frame is a stream (Ended at its end); skippable frames give nothing.
    Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                bool inputEnds) override;
    void NextStream() override;

  private:
    ZSTD_DCtx* context_ = nullptr;
};

}  // namespace kelvra::detail
