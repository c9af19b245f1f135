// The common-row reader for processors with AVX2 and BMI2, chosen at run time
// (common_row_parser.cpp). Its loop and number readers are in common_row_parser_x86.h.

#include "common_row_parser.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "number_scan.h"

// Everything up to the pop below is compiled for this instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
#endif

namespace kelvra::detail {
namespace avx2 {

#include "common_row_parser_x86.h"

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

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace kelvra::detail {

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}

}  // namespace kelvra::detail

#endif
