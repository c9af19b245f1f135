// Memory for the core's big arrays (a dump's text, the record store's values). Large buffers
// are asked to live in huge pages: on some machines first touching a fresh buffer page by page
// costs more than filling it.
#pragma once

#include <cstddef>
#include <memory>

namespace kelvra {

// Frees a large buffer the way it was allocated.
struct LargeBufferDeleter {
    std::size_t Alignment = alignof(std::max_align_t);
    std::size_t MappedBytes = 0;  // > 0: a mapping of this many bytes, given back with munmap
    void operator()(void* bytes) const;
};

template <class T>
using LargeBuffer = std::unique_ptr<T[], LargeBufferDeleter>;

// Allocates `bytes` bytes, left uninitialised; sets `alignment` to the alignment used.
// Throws std::bad_alloc when the memory can't be had.
void* AllocateLargeBytes(std::size_t bytes, std::size_t& alignment);

// Allocates `bytes` bytes that read as 0 until written, without filling them: the system
// provides each page, zeroed, when it is first written, and a page never written costs no
// memory. Sets `mappedBytes` to what the deleter must give back. Throws std::bad_alloc.
void* AllocateZeroedBytes(std::size_t bytes, std::size_t& mappedBytes);

// Reserves address space for a buffer whose final size is not known yet, for it to grow in
// without moving: `bytes` bytes that read as 0 and take memory only as they are written, the
// system's overcommit rules aside. When the system grants no mapping so large, fewer, halving,
// but not fewer than `fewest`. Sets `bytes` to what was reserved, which the deleter must give
// back as long as ShrinkReserved has not given part of it back. Throws std::bad_alloc.
void* ReserveZeroedBytes(std::size_t& bytes, std::size_t fewest);

// Gives back the pages of a reservation of `reserved` bytes (ReserveZeroedBytes) past its
// first `kept` bytes; returns the bytes still reserved, which the deleter must give back.
std::size_t ShrinkReserved(void* bytes, std::size_t reserved, std::size_t kept);

// `count` elements of a trivial type, left uninitialised.
template <class T>
LargeBuffer<T> AllocateLarge(std::size_t count) {
    std::size_t alignment = 0;
    void* bytes = AllocateLargeBytes(count * sizeof(T), alignment);
    return LargeBuffer<T>(static_cast<T*>(bytes), LargeBufferDeleter{alignment, 0});
}

// `count` elements of a trivial type for which all-zero bytes are the value 0 (or empty), all
// reading as such until written.
template <class T>
LargeBuffer<T> AllocateZeroed(std::size_t count) {
    std::size_t mappedBytes = 0;
    void* bytes = AllocateZeroedBytes(count * sizeof(T), mappedBytes);
    return LargeBuffer<T>(static_cast<T*>(bytes),
                          LargeBufferDeleter{alignof(std::max_align_t), mappedBytes});
}

}  // namespace kelvra
