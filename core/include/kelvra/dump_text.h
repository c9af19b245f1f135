// The whole text of one dump file, read at once and kept alive by whoever still needs the
// row texts that point into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvra {

// Frees a text buffer with the alignment it was allocated with.
struct TextBufferDeleter {
    std::size_t Alignment = alignof(std::max_align_t);
    void operator()(char* bytes) const;
};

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
    using Buffer = std::unique_ptr<char[], TextBufferDeleter>;

    // A buffer of `size` bytes, left uninitialised. Large ones are asked to live in huge pages:
    // first touching a fresh buffer page by page costs more than reading the file into it.
    static Buffer AllocateBuffer(std::size_t size);

    Buffer bytes_;
    std::size_t size_ = 0;
    std::string error_;
};

}  // namespace kelvra
