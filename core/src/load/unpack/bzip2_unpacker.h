// The bzip2 format, through libbz2. Internal to the loader.
#pragma once

#include <bzlib.h>

#include "load/unpack/unpacker.h"

namespace kelvra::detail {

class Bzip2Unpacker final : public Unpacker {
  public:
    Bzip2Unpacker();  // throws std::bad_alloc
    ~Bzip2Unpacker() override;
    Bzip2Unpacker(const Bzip2Unpacker&) = delete;
    Bzip2Unpacker& operator=(const Bzip2Unpacker&) = delete;

    Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                bool inputEnds) override;
    void NextStream() override;

  private:
    void Begin();

    bz_stream stream_{};
};

}  // namespace kelvra::detail
