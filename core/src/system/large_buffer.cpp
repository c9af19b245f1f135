#include "kelvra/large_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#define KELVRA_HAS_MMAN 1
#endif

namespace kelvra {
namespace {

constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

#ifdef KELVRA_HAS_MMAN
// A private anonymous mapping of `bytes`, which reads as zeros: the system zeroes a page only
// when it is first written, so nothing is filled up front. Null when the system refuses it.
void* MapZeroedPages(std::size_t bytes, int extraFlags) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (bytes >= 2 * kHugePageSize) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}
#endif

}  // namespace

void LargeBufferDeleter::operator()(void* bytes) const {
#ifdef KELVRA_HAS_MMAN
    if (MappedBytes > 0) {
        munmap(bytes, MappedBytes);
        return;
    }
#endif
    ::operator delete[](bytes, std::align_val_t{Alignment});
}

void* AllocateLargeBytes(std::size_t bytes, std::size_t& alignment) {
    alignment = bytes >= 2 * kHugePageSize ? kHugePageSize : alignof(std::max_align_t);
    void* memory = ::operator new[](bytes > 0 ? bytes : 1, std::align_val_t{alignment});
#if defined(KELVRA_HAS_MMAN) && defined(MADV_HUGEPAGE)
    if (alignment == kHugePageSize) madvise(memory, bytes - bytes % kHugePageSize, MADV_HUGEPAGE);
#endif
    return memory;
}

void* AllocateZeroedBytes(std::size_t bytes, std::size_t& mappedBytes) {
#ifdef KELVRA_HAS_MMAN
    if (bytes > 0) {
        void* memory = MapZeroedPages(bytes, 0);
        if (memory == nullptr) throw std::bad_alloc();
        mappedBytes = bytes;
        return memory;
    }
#endif
    // Allocated with the alignment the deleter of AllocateZeroed frees with.
    void* memory =
        ::operator new[](bytes > 0 ? bytes : 1, std::align_val_t{alignof(std::max_align_t)});
    std::memset(memory, 0, bytes);
    mappedBytes = 0;
    return memory;
}

void* ReserveZeroedBytes(std::size_t& bytes, std::size_t fewest) {
#ifdef KELVRA_HAS_MMAN
    for (std::size_t size = bytes; size >= fewest && size > 0; size /= 2) {
        // No swap space is set aside for it: the pages are the system's until written.
        void* memory = MapZeroedPages(size, MAP_NORESERVE);
        if (memory == nullptr) continue;
        bytes = size;
        return memory;
    }
#endif
    (void)fewest;
    throw std::bad_alloc();
}

std::size_t ShrinkReserved(void* bytes, std::size_t reserved, std::size_t kept) {
#ifdef KELVRA_HAS_MMAN
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t keptPages = (std::max<std::size_t>(kept, 1) + page - 1) / page * page;
    if (keptPages < reserved) {
        munmap(static_cast<char*>(bytes) + keptPages, reserved - keptPages);
        return keptPages;
    }
#endif
    (void)bytes;
    (void)kept;
    return reserved;
}

}  // namespace kelvra
