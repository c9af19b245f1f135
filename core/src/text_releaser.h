// Gives back the memory of a mapped dump text behind a parse that moves forward through it.
// Internal to the loader.
#pragma once

#include <cstddef>

#include "kelvra/dump_text.h"

namespace kelvra::detail {

class TextReleaser {
  public:
    // Releases nothing when `text` is null. `from` is where the parse starts.
    TextReleaser(const DumpText* text, std::size_t from) : text_(text), released_(from) {}

    // The parse needs nothing before `position` any more (it may still read it: DumpText
    // keeps released text valid). Releases a few megabytes at a time.
    void PassedTo(std::size_t position) {
        if (text_ == nullptr || position < released_ + kStep) return;
        text_->Release(released_, position);
        released_ = position;
    }

  private:
    static constexpr std::size_t kStep = std::size_t{8} << 20;

    const DumpText* text_;
    std::size_t released_;
};

}  // namespace kelvra::detail
