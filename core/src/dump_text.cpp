#include "kelvra/dump_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace kelvra {
namespace {

std::string ErrorText(int errorNumber) {
    return std::generic_category().message(errorNumber);
}

}  // namespace

std::shared_ptr<const DumpText> DumpText::ReadFile(const std::string& path) {
    auto text = std::make_shared<DumpText>();
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        text->error_ = ErrorText(EISDIR);
        return text;
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        text->error_ = ErrorText(errno);
        return text;
    }
    // The size is only a hint: files of special file systems report 0 and grow as read.
    std::error_code sizeStatus;
    const auto sizeHint = std::filesystem::file_size(path, sizeStatus);
    std::size_t capacity = sizeStatus ? 0 : static_cast<std::size_t>(sizeHint);
    capacity = capacity > 0 ? capacity : 64 * 1024;
    text->bytes_ = AllocateLarge<char>(capacity);
    for (;;) {
        text->size_ +=
            std::fread(text->bytes_.get() + text->size_, 1, capacity - text->size_, file);
        if (text->size_ < capacity) break;
        const int next = std::fgetc(file);  // full buffer: find out whether more follows
        if (next == EOF) break;
        capacity *= 2;
        auto larger = AllocateLarge<char>(capacity);
        std::memcpy(larger.get(), text->bytes_.get(), text->size_);
        text->bytes_ = std::move(larger);
        text->bytes_[text->size_++] = static_cast<char>(next);
    }
    if (std::ferror(file)) {
        text->error_ = ErrorText(errno != 0 ? errno : EIO);
        text->size_ = 0;
    }
    std::fclose(file);
    return text;
}

std::shared_ptr<const DumpText> DumpText::FromString(std::string_view source) {
    auto text = std::make_shared<DumpText>();
    text->bytes_ = AllocateLarge<char>(source.size() + 1);
    std::memcpy(text->bytes_.get(), source.data(), source.size());
    text->size_ = source.size();
    return text;
}

}  // namespace kelvra
