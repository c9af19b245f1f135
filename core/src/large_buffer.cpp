/*
 * Allocates raw buffers, those of 4 MiB or more aligned to 2 MiB; the alignment handed back must
 * reach the deleter, since aligned new and delete have to agree.
 */
#include "kelvra/large_buffer.h"

#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace kelvra {
namespace {

constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

}  // namespace

void LargeBufferDeleter::operator()(void* bytes) const {
    ::operator delete[](bytes, std::align_val_t{Alignment});
}

void* AllocateLargeBytes(std::size_t bytes, std::size_t& alignment) {
    alignment = bytes >= 2 * kHugePageSize ? kHugePageSize : alignof(std::max_align_t);
    void* memory = ::operator new[](bytes > 0 ? bytes : 1, std::align_val_t{alignment});
#if __has_include(<sys/mman.h>) && defined(MADV_HUGEPAGE)
    // Only whole huge pages are advised: for 5 MiB, the first 4 MiB.
    if (alignment == kHugePageSize) madvise(memory, bytes - bytes % kHugePageSize, MADV_HUGEPAGE);
#endif
    return memory;
}

}  // namespace kelvra
