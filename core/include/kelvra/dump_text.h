// The whole text of one dump file, read at once and kept alive by whoever still needs the
// row texts that point into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvra/large_buffer.h"

namespace kelvra {

class DumpText {
  public:
    // Reads the whole file. On failure the text is empty and Error() tells why.
    static std::shared_ptr<const DumpText> ReadFile(const std::string& path);
    // Wraps text that is already in memory (tests, fuzzing).
    static std::shared_ptr<const DumpText> FromString(std::string_view text);

    std::string_view View() const { return {bytes_.get(), size_}; }
    bool WasRead() const { return error_.empty(); }
    // Why the file could not be read; empty when it was.
    const std::string& Error() const { return error_; }

  private:
    LargeBuffer<char> bytes_;
    std::size_t size_ = 0;
    std::string error_;
};

}  // namespace kelvra
