// The decoder of one compression format, through the format's own library: compressed bytes
// in, the bytes they hold out, a part at a time. Internal to the loader; UnpackedStream drives
// it over a file.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "load/unpack/compression.h"

namespace kelvra::detail {

class Unpacker {
  public:
    enum class State {
        GoesOn,   // it wants more input, or more room for its output
        Ended,    // a stream ended whole; input after it, if any, is no part of it
        Damaged,  // the input is not of the format, or is corrupt
    };
    struct Step {
        std::size_t Taken = 0;  // bytes of input used
        std::size_t Given = 0;  // bytes written to the output
        State After = State::GoesOn;
    };

    virtual ~Unpacker() = default;

    // Unpacks from the start of `input` into the start of `output`, as far as one call of the
    // library goes. `inputEnds`: `input` holds the last bytes of the file. What is given
    // before damage is the data as the stream holds it. Throws std::bad_alloc when the library
    // finds no memory.
    virtual Step Unpack(std::span<const unsigned char> input, std::span<char> output,
                        bool inputEnds) = 0;
    // Readies the unpacker for the next stream of the same format, once one has Ended.
    virtual void NextStream() = 0;
};

// The unpacker of `compression`, which must not be None. Throws std::bad_alloc.
std::unique_ptr<Unpacker> MakeUnpacker(Compression compression);

}  // namespace kelvra::detail
