// The common-row reader for processors with AVX2 and BMI2, chosen at run time
// (common_row_parser.cpp). Its loop and number readers are in common_row_parser_x86.h.

#include "load/readers/common_row_parser.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "load/number_scan.h"
#include "load/quoted_text.h"
#include "system/x86_target.h"

// Everything up to KELVRA_TARGET_END is compiled for this instruction set.
KELVRA_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")

namespace kelvra::detail {
namespace avx2 {

#include "load/readers/common_row_parser_x86.h"

namespace {

// The positions of "," and ")" among the 64 characters from `p`, as bits.
inline std::uint64_t SeparatorBits(const char* p) {
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i close = _mm256_set1_epi8(')');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(low, comma), _mm256_cmpeq_epi8(low, close))));
    const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(high, comma), _mm256_cmpeq_epi8(high, close))));
    return lowBits | (std::uint64_t{highBits} << 32);
}

// Appends the offsets of the set bits of `bits`, lowest first, plus `base`, to `offsets`;
// returns the offsets' new end. `offsets` has room for 8 more than the bits set.
__attribute__((always_inline)) inline std::uint16_t* AppendOffsetsOfBits(std::uint64_t bits,
                                                                         unsigned base,
                                                                         std::uint16_t* offsets) {
    const int count = std::popcount(bits);
    // Eight at a time without a branch on each: the writes past `count` are left over.
    for (int i = 0; i < count; i += 8) {
        for (int j = 0; j < 8; ++j) {
            offsets[i + j] =
                static_cast<std::uint16_t>(base + std::countr_zero(bits | (1ULL << 63)));
            bits = _blsr_u64(bits);
        }
    }
    return offsets + count;
}

// The offsets from `base` of the "," and ")" of `blocks` blocks from `base`, in order, into
// `offsets`; gives how many.
std::size_t FindSeparatorsByBits(const char* base, int blocks, std::uint16_t* offsets) {
    std::uint16_t* last = offsets;
    for (int block = 0; block < blocks; ++block) {
        last = AppendOffsetsOfBits(SeparatorBits(base + block * kBlock),
                                   static_cast<unsigned>(block * kBlock), last);
    }
    return static_cast<std::size_t>(last - offsets);
}

}  // namespace

// AVX2 finds separators by their bits, and reads numbers two at a time at most.
struct Avx2Steps {
    static constexpr int kBlocks = 4;
    std::size_t FindSeparators(const char* base, int blocks, std::uint16_t* offsets) {
        return FindSeparatorsByBits(base, blocks, offsets);
    }
    static constexpr std::size_t kRun = 0;
    bool ReadRun(const char*, const char*, const std::uint16_t*, double*, bool&, std::size_t&) {
        return false;
    }
};

}  // namespace avx2

bool ParseCommonRowAvx2(std::string_view text, std::size_t open, std::span<double> values,
                        int dateColumn, CommonRow& row) {
    return avx2::ParseCommonRowX86<avx2::Avx2Steps>(text, open, values, dateColumn, row);
}

}  // namespace kelvra::detail

KELVRA_TARGET_END()

#endif
