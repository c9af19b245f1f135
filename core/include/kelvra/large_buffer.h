// Memory for the core's big arrays (a dump's text, the record store's values). Large buffers
// are asked to live in huge pages: on some machines first touching a fresh buffer page by page
// costs more than filling it.
#pragma once

#include <cstddef>
#include <memory>

namespace kelvra {

// Frees a large buffer with the alignment it was allocated with.
struct LargeBufferDeleter {
    std::size_t Alignment = alignof(std::max_align_t);
    void operator()(void* bytes) const;
};

template <class T>
using LargeBuffer = std::unique_ptr<T[], LargeBufferDeleter>;

// Allocates `bytes` bytes, left uninitialised; sets `alignment` to the alignment used.
// Throws std::bad_alloc when the memory can't be had.
void* AllocateLargeBytes(std::size_t bytes, std::size_t& alignment);

// `count` elements of a trivial type, left uninitialised.
template <class T>
LargeBuffer<T> AllocateLarge(std::size_t count) {
    std::size_t alignment = 0;
    void* bytes = AllocateLargeBytes(count * sizeof(T), alignment);
    return LargeBuffer<T>(static_cast<T*>(bytes), LargeBufferDeleter{alignment});
}

}  // namespace kelvra
