// How much unpacked text of a compressed dump a load may hold in memory: what the machine can
// hold without running short, checked as the text grows, so that a file that unpacks to more
// (a compression bomb: a few kB that unpack to gigabytes) ends as too large for memory rather
// than filling the memory. Internal to the loader.
#pragma once

#include <cstdint>

namespace kelvra::detail {

class TextMemoryLimit {
  public:
    // Memory measured again after each this many bytes of growth.
    static constexpr std::uint64_t kMeasureEvery = std::uint64_t{64} << 20;

    // The machine's limit, measured now (MeasureMemoryRoom): half of the memory available, and
    // of the address space the process's limits leave. As the text grows it is measured again:
    // the text may grow on only while the memory available stays above a quarter of what it
    // was, whatever else takes it meanwhile (the rows listed, other programs).
    static TextMemoryLimit OfMachine();
    // A limit of `bytes`, measured never again (tests).
    static TextMemoryLimit Fixed(std::uint64_t bytes);

    // The most bytes of text.
    std::uint64_t Bytes() const { return bytes_; }
    // Whether a text may grow to `bytes`.
    bool Allows(std::uint64_t bytes);

  private:
    std::uint64_t bytes_ = 0;
    std::uint64_t availableAtStart_ = 0;  // 0: never measured again
    std::uint64_t nextMeasure_ = 0;
};

}  // namespace kelvra::detail
