#include "kelvra/dump_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <system_error>

namespace kelvra {
namespace {

std::string ErrorText(int errorNumber) {
    return std::generic_category().message(errorNumber != 0 ? errorNumber : EIO);
}

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Reads what `fd` holds into `bytes`, growing it as needed; `sizeHint` is where to start (files
// of special file systems report the size 0 and grow as read). Returns the size read, or
// throws std::system_error.
std::size_t ReadAll(int fd, std::size_t sizeHint, LargeBuffer<char>& bytes) {
    std::size_t capacity = sizeHint > 0 ? sizeHint + 1 : 64 * 1024;
    bytes = AllocateLarge<char>(capacity);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            auto larger = AllocateLarge<char>(capacity);
            std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
        }
        const ssize_t got = ::read(fd, bytes.get() + size, capacity - size);
        if (got == 0) return size;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        size += static_cast<std::size_t>(got);
    }
}

}  // namespace

DumpText::~DumpText() {
    if (mapping_ != nullptr) munmap(mapping_, mappedBytes_);
}

DumpText::FileIdentity DumpText::IdentityOf(const struct ::stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                        static_cast<std::int64_t>(info.st_ctim.tv_sec),
                        static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

std::shared_ptr<const DumpText> DumpText::ReadFile(const std::string& path) {
    auto text = std::make_shared<DumpText>();
    // Only a regular file is read. Checked before opening, so that no device is opened, and
    // again on what was opened, which is what counts; O_NONBLOCK keeps a FIFO from waiting
    // for a writer in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        text->error_ = ErrorText(errno);
        return text;
    }
    if (!S_ISREG(info.st_mode)) {
        text->error_ = kNotARegularFile;
        return text;
    }
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        text->error_ = ErrorText(errno);
        return text;
    }
    if (::fstat(file.Get(), &info) != 0) {
        text->error_ = ErrorText(errno);
        return text;
    }
    if (!S_ISREG(info.st_mode)) {
        text->error_ = kNotARegularFile;
        return text;
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize > std::numeric_limits<std::size_t>::max() / 2) {
        text->error_ = ErrorText(EFBIG);
        return text;
    }

    if (fileSize > 0) {
        const auto size = static_cast<std::size_t>(fileSize);
        void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
        if (mapping != MAP_FAILED) {
            text->mapping_ = mapping;
            text->mappedBytes_ = size;
            text->identity_ = IdentityOf(info);
            text->path_ = path;
            text->data_ = static_cast<const char*>(mapping);
            text->size_ = size;
            return text;
        }
    }
    // Files of special file systems (size 0) and file systems that can't map are read; memory
    // that runs out for them throws std::bad_alloc, which the loader reports.
    try {
        text->size_ = ReadAll(file.Get(), static_cast<std::size_t>(fileSize), text->bytes_);
        text->data_ = text->bytes_.get();
    } catch (const std::system_error& error) {
        text->error_ = ErrorText(error.code().value());
        text->size_ = 0;
        text->bytes_.reset();
    }
    return text;
}

std::shared_ptr<const DumpText> DumpText::FromString(std::string_view source) {
    auto text = std::make_shared<DumpText>();
    text->bytes_ = AllocateLarge<char>(source.size() + 1);
    if (!source.empty()) std::memcpy(text->bytes_.get(), source.data(), source.size());
    text->data_ = text->bytes_.get();
    text->size_ = source.size();
    return text;
}

std::shared_ptr<const DumpText> DumpText::CopyOf(const DumpText& source) {
    // Large enough to copy at full speed, small enough to hold little of the file twice.
    constexpr std::size_t kPiece = std::size_t{8} << 20;
    auto text = std::make_shared<DumpText>();
    text->bytes_ = AllocateLarge<char>(source.size_ + 1);
    for (std::size_t at = 0; at < source.size_; at += kPiece) {
        const std::size_t length = std::min(kPiece, source.size_ - at);
        std::memcpy(text->bytes_.get() + at, source.data_ + at, length);
        source.Release(at, at + length);
    }
    text->data_ = text->bytes_.get();
    text->size_ = source.size_;

    // The copy knows the file when the path still names the file as it was when it was
    // mapped, unchanged for long enough that any later change moves its times on. Both times
    // count: some file systems (FAT) keep the creation time in place of the change time.
    struct stat info {};
    struct timespec now {};
    if (source.identity_ && ::stat(source.path_.c_str(), &info) == 0 &&
        IdentityOf(info) == *source.identity_ && ::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
        now.tv_sec - std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) > kSettledSeconds) {
        text->identity_ = source.identity_;
    }
    return text;
}

bool DumpText::SameFileAs(const DumpText& other) const {
    return identity_ && other.identity_ && *identity_ == *other.identity_;
}

void DumpText::WillRead(std::size_t begin, std::size_t end) const {
    if (mapping_ == nullptr || begin >= end || begin >= size_) return;
    const std::size_t first = begin - begin % PageSize();
    const std::size_t last = std::min(end, size_);
#ifdef MADV_POPULATE_READ
    if (madvise(static_cast<char*>(mapping_) + first, last - first, MADV_POPULATE_READ) == 0) {
        return;
    }
#endif
    madvise(static_cast<char*>(mapping_) + first, last - first, MADV_WILLNEED);
}

void DumpText::Release(std::size_t begin, std::size_t end) const {
    if (mapping_ == nullptr) return;
    end = std::min(end, size_);
    const std::size_t page = PageSize();
    const std::size_t first = (begin + page - 1) / page * page;
    const std::size_t last = end == size_ ? mappedBytes_ : end - end % page;
    if (first >= last) return;
    madvise(static_cast<char*>(mapping_) + first, last - first, MADV_DONTNEED);
}

}  // namespace kelvra
