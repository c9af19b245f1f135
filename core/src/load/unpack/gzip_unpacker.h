// The gzip format, through zlib. Internal to the loader.
#pragma once

#include <zlib.h>

#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class GzipUnpacker final : public Unpacker {
  public:
    GzipUnpacker();  // throws std::bad_alloc
    ~GzipUnpacker() override;
    GzipUnpacker(const GzipUnpacker&) = delete;
    GzipUnpacker& operator=(const GzipUnpacker&) = delete;

    Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                bool inputEnds) override;
    void NextStream() override;

  private:
    z_stream stream_{};
};

}  // namespace kelvra::detail
