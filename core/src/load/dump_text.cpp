#include "kelvra/dump_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>

#include "load/dump_file.h"
#include "load/text_memory_limit.h"
#include "load/unpack/compression.h"
#include "load/unpack/unpacking_text.h"
#include "system/usable_cores.h"

namespace kelvra {
namespace {

// From this size on, a file is read on two threads where two cores are free, each reading one
// half: copying from the system's file cache is most of a load's time.
constexpr std::uint64_t kTwoThreadReadBytes = std::uint64_t{16} << 20;
// What is read at a time past the size the file had when opened (a file that grows, or one of
// a special file system that reports the size 0).
constexpr std::size_t kGrowthStep = std::size_t{1} << 20;

// Reads [from, to) of `file` into `bytes` + from; returns where reading stopped: `to`, or
// earlier when the file ended there. Throws std::system_error.
std::uint64_t ReadRange(const detail::DumpFile& file, char* bytes, std::uint64_t from,
                        std::uint64_t to) {
    while (from < to) {
        const std::size_t got =
            file.ReadAt(bytes + from, static_cast<std::size_t>(to - from), from);
        if (got == 0) break;
        from += got;
    }
    return from;
}

// Reads `size` bytes from the start of `file` into `bytes`, the halves on two threads when the
// file is large and a second core is free. Returns how many bytes from the start were read
// whole: fewer when the file ended sooner.
std::uint64_t ReadStart(const detail::DumpFile& file, char* bytes, std::uint64_t size) {
    if (size < kTwoThreadReadBytes || detail::UsableCores() < 2) {
        return ReadRange(file, bytes, 0, size);
    }
    const std::uint64_t half = size / 2;
    std::uint64_t secondEnd = half;
    std::exception_ptr secondError;
    std::jthread second;
    try {
        second = std::jthread([&] {
            try {
                secondEnd = ReadRange(file, bytes, half, size);
            } catch (...) {
                secondError = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        return ReadRange(file, bytes, 0, size);  // no thread to be had
    }
    const std::uint64_t firstEnd = ReadRange(file, bytes, 0, half);
    second.join();
    if (secondError) std::rethrow_exception(secondError);
    return firstEnd < half ? firstEnd : secondEnd;
}

}  // namespace

DumpText::FileIdentity DumpText::IdentityOf(const struct ::stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                        static_cast<std::int64_t>(info.st_ctim.tv_sec),
                        static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

std::shared_ptr<const DumpText> DumpText::ReadFile(const std::string& path,
                                                   std::optional<std::uint64_t> mostUnpackedBytes) {
    const detail::DumpFile file(path);
    return ReadOpenFile(file, mostUnpackedBytes);
}

std::shared_ptr<const DumpText> DumpText::ReadOpenFile(
    const detail::DumpFile& file, std::optional<std::uint64_t> mostUnpackedBytes) {
    auto text = std::make_shared<DumpText>();
    if (!file.IsOpen()) {
        text->error_ = file.Error();
        return text;
    }
    try {
        const detail::Compression compression = detail::CompressionOfFile(file);
        if (compression != detail::Compression::None) {
            return ReadCompressed(file, compression, mostUnpackedBytes);
        }
    } catch (const std::system_error& error) {
        text->error_ = detail::ErrorText(error.code().value());
        return text;
    }
    const std::uint64_t sizeWhenOpened = file.SizeWhenOpened();
    if (sizeWhenOpened > std::numeric_limits<std::size_t>::max() / 2) {
        text->error_ = detail::ErrorText(EFBIG);
        return text;
    }
    try {
        // One byte more than the size, so that reading on finds the end without growing.
        std::size_t capacity = static_cast<std::size_t>(sizeWhenOpened) + 1;
        text->bytes_ = AllocateLarge<char>(capacity);
        std::uint64_t size = ReadStart(file, text->bytes_.get(), sizeWhenOpened);
        // On past the size when the file had more: it grew, or it is one that reports no size.
        char probe = 0;
        bool atEnd = size < sizeWhenOpened || file.ReadAt(&probe, 1, size) == 0;
        while (!atEnd) {
            if (capacity - size < kGrowthStep) {
                const std::size_t larger = std::max(capacity * 2, capacity + kGrowthStep);
                auto grown = AllocateLarge<char>(larger);
                std::memcpy(grown.get(), text->bytes_.get(), static_cast<std::size_t>(size));
                text->bytes_ = std::move(grown);
                capacity = larger;
            }
            const std::uint64_t end = ReadRange(file, text->bytes_.get(), size, capacity - 1);
            atEnd = end < capacity - 1;
            size = end;
        }
        text->size_ = static_cast<std::size_t>(size);
        text->bytes_[text->size_] = '\0';
        text->data_ = text->bytes_.get();
        text->changed_ = file.ChangedSinceOpened(size);
    } catch (const std::system_error& error) {
        text->error_ = detail::ErrorText(error.code().value());
        text->size_ = 0;
        text->data_ = nullptr;
        text->bytes_.reset();
        return text;
    }
    text->NoteIdentity(file);
    return text;
}

std::shared_ptr<const DumpText> DumpText::ReadCompressed(
    const detail::DumpFile& file, detail::Compression compression,
    std::optional<std::uint64_t> mostUnpackedBytes) {
    detail::UnpackingText unpacking(file, compression,
                                    mostUnpackedBytes
                                        ? detail::TextMemoryLimit::Fixed(*mostUnpackedBytes)
                                        : detail::TextMemoryLimit::OfMachine());
    std::size_t size = 0;
    while (!unpacking.Ended()) size = unpacking.WaitBeyond(size);
    return FromUnpacked(file, unpacking, size);
}

std::shared_ptr<const DumpText> DumpText::FromUnpacked(const detail::DumpFile& file,
                                                       detail::UnpackingText& unpacking,
                                                       std::size_t size) {
    auto text = std::make_shared<DumpText>();
    const bool whole = unpacking.Ended();
    text->bytes_ = unpacking.Take(size);
    text->data_ = text->bytes_.get();
    text->size_ = size;
    if (!whole) return text;
    if (unpacking.TarArchive()) text->error_ = kTarArchive;
    if (unpacking.Damaged()) text->damagedAfter_ = size;
    // Damage ends the reading early: that alone is no change.
    text->changed_ = file.ChangedSinceOpened(unpacking.Damaged() ? file.SizeWhenOpened()
                                                                 : unpacking.FileBytesRead());
    text->NoteIdentity(file);
    return text;
}

// The text counts as the file only when the file had stood unchanged for long enough that any
// later change moves its times on. Both times count: some file systems (FAT) keep the creation
// time in place of the change time.
void DumpText::NoteIdentity(const detail::DumpFile& file) {
    const struct stat& info = file.InfoWhenOpened();
    struct timespec now {};
    if (!changed_ && ::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
        now.tv_sec - std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) > kSettledSeconds) {
        identity_ = IdentityOf(info);
    }
}

std::shared_ptr<const DumpText> DumpText::FromString(std::string_view source) {
    auto text = std::make_shared<DumpText>();
    text->bytes_ = AllocateLarge<char>(source.size() + 1);
    if (!source.empty()) std::memcpy(text->bytes_.get(), source.data(), source.size());
    text->bytes_[source.size()] = '\0';
    text->data_ = text->bytes_.get();
    text->size_ = source.size();
    return text;
}

std::shared_ptr<const DumpText> DumpText::FromBuffer(LargeBuffer<char> bytes, std::size_t size) {
    auto text = std::make_shared<DumpText>();
    text->bytes_ = std::move(bytes);
    text->data_ = text->bytes_.get();
    text->size_ = size;
    return text;
}

bool DumpText::SameFileAs(const DumpText& other) const {
    return identity_ && other.identity_ && *identity_ == *other.identity_;
}

}  // namespace kelvra
