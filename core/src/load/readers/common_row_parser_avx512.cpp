// The common-row reader for processors with AVX-512 (F, BW, DQ, VL, VBMI2, BITALG), chosen at
// run time (common_row_parser.cpp). It is the AVX2 reader (common_row_parser_x86.h) with two
// more steps:
//  - the separators' offsets are compressed into place, 32 characters at a time;
//  - eight neighbouring numbers are read at once, four in each 64-byte register, one in each
//    of its 16-byte lanes. All the bookkeeping that the AVX2 reader does for each number (its
//    length, sign, "." and digit count) is done on 64-bit masks of the characters, four
//    numbers at a time, and one division makes all eight doubles.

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

KELVRA_TARGET_BEGIN(
    "avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi2,avx512bitalg,avx2,bmi,bmi2,popcnt")

namespace kelvra::detail {
namespace avx512 {

#include "load/readers/common_row_parser_x86.h"

namespace {

// Bits of a mask of 64 characters, four lanes of 16: the first and the last of each lane.
constexpr std::uint64_t kLaneFirst = 0x0001000100010001;
constexpr std::uint64_t kLaneLast = 0x8000800080008000;

// 10^(16 - n) for n = 0 to 15, in two halves of eight for one two-table permute.
struct alignas(64) ScaleTable {
    double Low[8];
    double High[8];
};
constexpr ScaleTable MakeScaleTable() {
    ScaleTable table{};
    for (int n = 0; n < 8; ++n) {
        table.Low[n] = kExactPowersOfTen[16 - n];
        table.High[n] = kExactPowersOfTen[8 - n];
    }
    return table;
}
constexpr ScaleTable kScales = MakeScaleTable();

// Four numbers read at once, each from the start of a 16-byte lane.
//
// Lane j's digits, with its "." taken out and its sign as a 0, stand at the lane's start and
// are read as a whole number W with the first character at 10^15. With P the characters
// before its "." (all of them when it has none, its sign included), the number is
// W / 10^(16 - P). Both are exact doubles: with s the sign (0 or 1) and c <= 15 - s the
// digits, W = M * 10^(16 - s - c) for the digits' value M < 10^c, so W / 2^(16 - s - c) =
// M * 5^(16 - s - c) < 2^c * 5^16 < 2^53; and 10^(16 - P) <= 10^16 = 2^16 * 5^16. One division
// then rounds correctly, which gives the double of the general reader.
//
// A number with an exponent ("e" or "E", a sign or none, and one or two digits) has W and P
// of the digits before its "e"; its exponent is read on its own (ScaleByExponents).
struct FourNumbers {
    __m512i Wholes;           // 64-bit elements 2j and 2j + 1: W of lane j
    std::uint64_t Points;     // lane j has P bits set
    std::uint64_t Negatives;  // bit 16j: lane j starts with "-"
    std::uint64_t Refused;    // any bit of lane j: lane j holds no number of the form
    std::uint64_t Closes;     // any bit of lane j: its number is followed by ")"
    std::uint64_t Exponents;  // the bit of lane j's "e" or "E", if it has one
    std::uint64_t Stops;      // the bit of the separator after lane j's number
};

// The numbers 0 to 63, as 16-bit offsets.
struct alignas(64) OffsetTable {
    std::uint16_t Offsets[64];
};
constexpr OffsetTable MakeOffsetTable() {
    OffsetTable table{};
    for (int i = 0; i < 64; ++i) table.Offsets[i] = static_cast<std::uint16_t>(i);
    return table;
}
constexpr OffsetTable kOffsets = MakeOffsetTable();

// The steps of ParseCommonRowX86 with AVX-512: separators are found by compressing their
// offsets into place, 32 characters at a time, and numbers are read eight at a time. Made
// once for each row, it keeps its constants in registers.
class Avx512Steps {
  public:
    static constexpr int kBlocks = 4;
    static constexpr std::size_t kRun = 8;

    __attribute__((always_inline)) Avx512Steps()
        : zeroChars_(_mm512_set1_epi8('0')),
          nines_(_mm512_set1_epi8(9)),
          dotChars_(_mm512_set1_epi8('.')),
          minusChars_(_mm512_set1_epi8('-')),
          commaChars_(_mm512_set1_epi8(',')),
          closeChars_(_mm512_set1_epi8(')')),
          caseBit_(_mm512_set1_epi8(0x20)),
          exponentChars_(_mm512_set1_epi8('e')),
          tensAndOnes_(_mm512_set1_epi16(0x010A)),
          hundredsAndOnes_(_mm512_set1_epi32(0x00010064)),
          tenThousandsAndOnes_(_mm512_set1_epi32(0x00012710)),
          hundredMillions_(_mm512_set1_epi64(100000000)),
          evens_(_mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14)),
          firstOffsets_(_mm512_load_si512(kOffsets.Offsets)),
          secondOffsets_(_mm512_load_si512(kOffsets.Offsets + 32)),
          lowScales_(_mm512_load_pd(kScales.Low)),
          highScales_(_mm512_load_pd(kScales.High)),
          signBit_(_mm512_set1_pd(-0.0)) {
        // Keeps the compiler from making them again for each use.
        asm(""
            : "+v"(zeroChars_), "+v"(nines_), "+v"(dotChars_), "+v"(minusChars_), "+v"(commaChars_),
              "+v"(closeChars_), "+v"(tensAndOnes_), "+v"(hundredsAndOnes_));
        asm(""
            : "+v"(tenThousandsAndOnes_), "+v"(hundredMillions_), "+v"(evens_), "+v"(firstOffsets_),
              "+v"(secondOffsets_), "+v"(lowScales_), "+v"(highScales_), "+v"(signBit_));
    }

    __attribute__((always_inline)) std::size_t FindSeparators(const char* base, int blocks,
                                                              std::uint16_t* offsets) const {
        std::uint16_t* last = offsets;
        for (int block = 0; block < blocks; ++block) {
            const __m512i text = _mm512_loadu_si512(base + block * kBlock);
            const std::uint64_t stops = _mm512_cmpeq_epi8_mask(text, commaChars_) |
                                        _mm512_cmpeq_epi8_mask(text, closeChars_);
            const __m512i start = _mm512_set1_epi16(static_cast<short>(block * kBlock));
            const auto low = static_cast<__mmask32>(stops);
            const auto high = static_cast<__mmask32>(stops >> 32);
            // Each store writes 32 offsets, of which the first popcount(mask) count.
            _mm512_storeu_si512(
                last, _mm512_maskz_compress_epi16(low, _mm512_add_epi16(firstOffsets_, start)));
            last += std::popcount(low);
            _mm512_storeu_si512(
                last, _mm512_maskz_compress_epi16(high, _mm512_add_epi16(secondOffsets_, start)));
            last += std::popcount(high);
        }
        return static_cast<std::size_t>(last - offsets);
    }

    __attribute__((always_inline)) bool ReadRun(const char* first, const char* base,
                                                const std::uint16_t* ends, double* values,
                                                bool& closesRow, std::size_t& refusedAt) const {
        const char* const starts[8] = {first,
                                       base + ends[0] + 1,
                                       base + ends[1] + 1,
                                       base + ends[2] + 1,
                                       base + ends[3] + 1,
                                       base + ends[4] + 1,
                                       base + ends[5] + 1,
                                       base + ends[6] + 1};
        // Only the last of the eight may close the row. The second four are not read when
        // the first are refused. Exponents are rare: four are read with them only when they
        // are refused without.
        FourNumbers low = ReadFour<false>(starts);
        if ((low.Refused | low.Closes) != 0) {
            low = ReadFour<true>(starts);
            const std::uint64_t refused = low.Refused | low.Closes;
            if (refused != 0) {
                refusedAt = LastLaneOf(refused);
                return false;
            }
        }
        constexpr std::uint64_t kLastLane = 0xFFFFULL << 48;
        FourNumbers high = ReadFour<false>(starts + 4);
        if ((high.Refused | (high.Closes & ~kLastLane)) != 0) {
            high = ReadFour<true>(starts + 4);
            const std::uint64_t refused = high.Refused | (high.Closes & ~kLastLane);
            if (refused != 0) {
                refusedAt = 4 + LastLaneOf(refused);
                return false;
            }
        }
        const __m512i wholes = _mm512_permutex2var_epi64(low.Wholes, evens_, high.Wholes);
        // P: the bits of each 16-bit lane counted, then widened to 64 bits each.
        const __m512i points = _mm512_cvtepu16_epi64(
            _mm_popcnt_epi16(_mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(low.Points)),
                                              static_cast<long long>(high.Points), 1)));
        const auto negatives = static_cast<__mmask8>(_pext_u64(low.Negatives, kLaneFirst) |
                                                     (_pext_u64(high.Negatives, kLaneFirst) << 4));
        double scaled[8];
        unsigned scaledLanes = 0;
        if ((low.Exponents | high.Exponents) != 0 &&
            !ScaleByExponents(low, high, starts, wholes, points, negatives, scaled, scaledLanes,
                              refusedAt)) {
            return false;
        }
        __m512d scales = _mm512_permutex2var_pd(lowScales_, points, highScales_);
        // The sign on the divisor: the quotient rounds as with the plain power, then turns.
        scales = _mm512_mask_xor_pd(scales, negatives, scales, signBit_);
        _mm512_storeu_pd(values, _mm512_div_pd(_mm512_cvtepi64_pd(wholes), scales));
        for (unsigned lanes = scaledLanes; lanes != 0; lanes &= lanes - 1) {
            const int lane = std::countr_zero(lanes);
            values[lane] = scaled[lane];
        }
        closesRow = high.Closes != 0;
        return true;
    }

  private:
    // The values of the numbers with an exponent among the eight that start at `starts`, as
    // the bits of `scaledLanes` and in `scaled`. Gives false, with the lane in `refusedAt`,
    // when an exponent is not of the form or takes the number out of reach of one rounding.
    __attribute__((always_inline)) static bool ScaleByExponents(
        const FourNumbers& low, const FourNumbers& high, const char* const starts[8],
        __m512i wholeVector, __m512i pointVector, unsigned negatives, double* scaled,
        unsigned& scaledLanes, std::size_t& refusedAt) {
        alignas(64) std::int64_t wholes[8];
        alignas(64) std::int64_t points[8];
        _mm512_store_si512(wholes, wholeVector);
        _mm512_store_si512(points, pointVector);
        // Bit 15 of each lane with an "e", then one bit for each of the eight lanes.
        const auto marked = [](std::uint64_t marks) {
            return _pext_u64(marks + (kLaneLast - kLaneFirst), kLaneLast);
        };
        for (auto lanes =
                 static_cast<unsigned>(marked(low.Exponents) | (marked(high.Exponents) << 4));
             lanes != 0; lanes &= lanes - 1) {
            const auto lane = static_cast<std::size_t>(std::countr_zero(lanes));
            const FourNumbers& four = lane < 4 ? low : high;
            const unsigned shift = 16 * (lane % 4);
            const auto mark = static_cast<std::uint16_t>(four.Exponents >> shift);
            const char* const stop =
                starts[lane] + std::countr_zero(static_cast<std::uint16_t>(four.Stops >> shift));
            int exponent = 0;
            double magnitude = 0.0;
            if (!ReadExponent(starts[lane] + std::countr_zero(mark) + 1, stop, exponent) ||
                !ScaleByPowerOfTen(wholes[lane], exponent + static_cast<int>(points[lane]) - 16,
                                   magnitude)) {
                refusedAt = lane;
                return false;
            }
            scaled[lane] = (negatives >> lane & 1) != 0 ? -magnitude : magnitude;
            scaledLanes |= 1u << lane;
        }
        return true;
    }

    // The last lane, 0 to 3, with a bit set in `bits` (not 0).
    static std::size_t LastLaneOf(std::uint64_t bits) {
        return static_cast<std::size_t>(63 - std::countl_zero(bits)) / 16;
    }

    // Reads the numbers that start at starts[0] to starts[3], each "[-]digits[.digits]" of at
    // most 15 characters followed by "," or ")", and with kExponents an exponent after the
    // digits too. Each start must have 16 readable characters.
    template <bool kExponents>
    __attribute__((always_inline)) FourNumbers ReadFour(const char* const* starts) const {
        __m512i text =
            _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[0])));
        // The lane of an insert is an immediate: one line each.
        text = _mm512_inserti32x4(text,
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[1])), 1);
        text = _mm512_inserti32x4(text,
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[2])), 2);
        text = _mm512_inserti32x4(text,
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts[3])), 3);
        const __m512i numbers = _mm512_sub_epi8(text, zeroChars_);
        const std::uint64_t digits = _mm512_cmple_epu8_mask(numbers, nines_);
        const std::uint64_t dots = _mm512_cmpeq_epi8_mask(text, dotChars_);
        const std::uint64_t minuses = _mm512_cmpeq_epi8_mask(text, minusChars_);
        const std::uint64_t commas = _mm512_cmpeq_epi8_mask(text, commaChars_);
        const std::uint64_t closes = _mm512_cmpeq_epi8_mask(text, closeChars_);
        const std::uint64_t exponentMarks =
            kExponents ? _mm512_cmpeq_epi8_mask(_mm512_or_si512(text, caseBit_), exponentChars_)
                       : 0;

        // A lane's number is what stands before its first separator. The last bit of each
        // lane counts as a stop too, so that no lane is empty of stops and the subtraction
        // stays within each lane; a number that reaches it is refused below.
        const std::uint64_t stops = commas | closes | kLaneLast;
        const std::uint64_t number = (stops - kLaneFirst) & ~stops;
        const std::uint64_t ends = number + kLaneFirst;  // the first stop of each lane
        // A lane's first character is a separator when its number is empty, so never "-".
        const std::uint64_t sign = minuses & kLaneFirst;
        // The digits before the first "e" (or the separator): W's part of the number.
        const std::uint64_t marks = exponentMarks & number;
        const std::uint64_t marksAndLast = marks | kLaneLast;
        const std::uint64_t mantissa = (marksAndLast - kLaneFirst) & ~marksAndLast & number;
        const std::uint64_t dot = dots & mantissa;
        const std::uint64_t digitsOfNumber = digits & mantissa;
        // With the last bit of each lane set, subtracting 1 from each lane clears the lowest
        // "." (or "e") of that lane alone; another one left means two.
        const std::uint64_t dotsAndLast = dot | kLaneLast;
        const std::uint64_t refused =
            (mantissa & ~(digits | dots | sign)) | (ends & ~(commas | closes)) |
            (dotsAndLast & (dotsAndLast - kLaneFirst) & ~kLaneLast) |
            (marksAndLast & (marksAndLast - kLaneFirst) & ~kLaneLast) |
            (~(digitsOfNumber + (kLaneLast - kLaneFirst)) & kLaneLast);  // no digit at all

        // From its "." to bit 14 of a lane; bit 15 alone in a lane with no ".". The digits
        // there move one place to the front, over the ".".
        const std::uint64_t fromDot = kLaneLast - dot;
        const std::uint64_t kept =
            ((digitsOfNumber & ~fromDot) | ((digitsOfNumber >> 1) & fromDot)) & ~kLaneLast;
        const __m512i moved =
            _mm512_mask_blend_epi8(fromDot, numbers, _mm512_bsrli_epi128(numbers, 1));
        const __m512i digitValues = _mm512_maskz_mov_epi8(kept, moved);
        // 16 digits to 8 numbers of 2, 4 of 4, 2 of 8, then one of 16 in each 64-bit half.
        const __m512i pairs = _mm512_maddubs_epi16(digitValues, tensAndOnes_);
        const __m512i quads = _mm512_madd_epi16(pairs, hundredsAndOnes_);
        const __m512i octets =
            _mm512_madd_epi16(_mm512_packus_epi32(quads, quads), tenThousandsAndOnes_);
        const __m512i wholes = _mm512_add_epi64(_mm512_mul_epu32(octets, hundredMillions_),
                                                _mm512_srli_epi64(octets, 32));
        // P: the characters of each lane before its "." (or its end).
        return {wholes, mantissa & ~fromDot, sign, refused, ends & closes, marks, ends};
    }

    __m512i zeroChars_;
    __m512i nines_;
    __m512i dotChars_;
    __m512i minusChars_;
    __m512i commaChars_;
    __m512i closeChars_;
    __m512i caseBit_;  // "E" | caseBit_ == "e"
    __m512i exponentChars_;
    __m512i tensAndOnes_;
    __m512i hundredsAndOnes_;
    __m512i tenThousandsAndOnes_;
    __m512i hundredMillions_;
    __m512i evens_;
    __m512i firstOffsets_;
    __m512i secondOffsets_;
    __m512d lowScales_;
    __m512d highScales_;
    __m512d signBit_;
};

}  // namespace
}  // namespace avx512

bool ParseCommonRowAvx512(std::string_view text, std::size_t open, std::span<double> values,
                          int dateColumn, CommonRow& row) {
    return avx512::ParseCommonRowX86<avx512::Avx512Steps>(text, open, values, dateColumn, row);
}

}  // namespace kelvra::detail

KELVRA_TARGET_END()

#endif
