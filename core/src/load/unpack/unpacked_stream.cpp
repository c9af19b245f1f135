#include "load/unpack/unpacked_stream.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace kelvra::detail {

UnpackedStream::UnpackedStream(const DumpFile& file, Compression compression)
    : file_(file),
      compression_(compression),
      unpacker_(MakeUnpacker(compression)),
      input_(kInputBytes) {}

std::size_t UnpackedStream::Read(char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size && !ended_) {
        if (inputFrom_ == inputTo_ && !fileEnded_) Refill();
        const std::span<const unsigned char> input(input_.data() + inputFrom_,
                                                   inputTo_ - inputFrom_);
        const bool inputEnds = fileEnded_;
        const Unpacker::Step step =
            unpacker_->Unpack(input, std::span<char>(into + done, size - done), inputEnds);
        inputFrom_ += step.Taken;
        done += step.Given;
        given_ += step.Given;
        if (step.After == Unpacker::State::Damaged) {
            Stop(true);
        } else if (step.After == Unpacker::State::Ended) {
            AfterStream();
        } else if (step.Taken == 0 && step.Given == 0) {
            // The library wants more input: there is none (the file is cut short), or it must
            // be read first.
            if (inputEnds && inputFrom_ == inputTo_) {
                Stop(true);
            } else if (!Refill()) {
                Stop(true);
            }
        }
    }
    return done;
}

// Moves the unused input to the front of the buffer and reads the file's next bytes after
// it. Returns whether any were read; at the end of the file, notes that the input ends.
bool UnpackedStream::Refill() {
    if (fileEnded_) return false;
    const std::size_t kept = inputTo_ - inputFrom_;
    if (kept > 0 && inputFrom_ > 0) std::memmove(input_.data(), input_.data() + inputFrom_, kept);
    inputFrom_ = 0;
    inputTo_ = kept;
    if (inputTo_ == input_.size()) return false;
    const std::size_t got = file_.ReadAt(reinterpret_cast<char*>(input_.data() + inputTo_),
                                         input_.size() - inputTo_, fileOffset_);
    inputTo_ += got;
    fileOffset_ += got;
    if (got == 0) fileEnded_ = true;
    return got > 0;
}

// After a stream ended whole: the next one begins, or the file ends, with nothing but zero
// bytes (padding) before its end. Anything else is damage.
void UnpackedStream::AfterStream() {
    while (inputTo_ - inputFrom_ < kCompressionMarkBytes && Refill()) {
    }
    const std::string_view rest(reinterpret_cast<const char*>(input_.data() + inputFrom_),
                                inputTo_ - inputFrom_);
    if (rest.empty()) {
        Stop(false);
        return;
    }
    if (StartsStream(compression_, rest)) {
        unpacker_->NextStream();
        return;
    }
    for (;;) {
        const auto input = std::span(input_.data() + inputFrom_, inputTo_ - inputFrom_);
        if (std::any_of(input.begin(), input.end(), [](unsigned char byte) { return byte != 0; })) {
            Stop(true);
            return;
        }
        inputFrom_ = inputTo_;
        if (!Refill()) break;
    }
    Stop(false);
}

void UnpackedStream::Stop(bool damaged) {
    ended_ = true;
    damaged_ = damaged;
}

}  // namespace kelvra::detail
