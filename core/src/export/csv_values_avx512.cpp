// The CSV export's number texts eight values at a time. The work that FormatCsvNumber does for
// one value (csv_number_format.{h,cpp}), the same operations in the same order, is done for a
// group of eight at once: which are whole numbers below 10^8 and their digits, and for the
// others the fifteen significant digits, their exponent and their last digit that is not 0.
// Only laying each text out, and the rare values neither road takes (large, tiny, inf, nan),
// are left to one value at a time.

#include "export/csv_values.h"

#include "export/csv_number_format.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "export/fifteen_digits.h"
#include "export/whole_number_text.h"
#include "load/number_scan.h"
#include "system/x86_target.h"

KELVRA_TARGET_BEGIN("avx512f,avx512bw,avx512cd,avx512dq,avx512vl")

namespace kelvra::detail {
namespace {

__m512i Lanes(std::uint64_t value) {
    return _mm512_set1_epi64(static_cast<long long>(value));
}

// EightDigitValues (whole_number_text.h) in each lane.
__m512i EightDigitValuesOfLanes(__m512i number) {
    const __m512i firstFour = _mm512_srli_epi64(_mm512_mullo_epi64(number, Lanes(109951163)), 40);
    __m512i lanes = _mm512_or_si512(
        firstFour, _mm512_slli_epi64(
                       _mm512_sub_epi64(number, _mm512_mullo_epi64(firstFour, Lanes(10000))), 32));
    const __m512i firstPairs = _mm512_and_si512(
        _mm512_srli_epi64(_mm512_mullo_epi64(lanes, Lanes(10486)), 20), Lanes(0x0000007F0000007F));
    lanes = _mm512_or_si512(
        firstPairs,
        _mm512_slli_epi64(_mm512_sub_epi64(lanes, _mm512_mullo_epi64(firstPairs, Lanes(100))), 16));
    const __m512i tens = _mm512_and_si512(
        _mm512_srli_epi64(_mm512_mullo_epi64(lanes, Lanes(103)), 10), Lanes(0x000F000F000F000F));
    return _mm512_or_si512(
        tens, _mm512_slli_epi64(_mm512_sub_epi64(lanes, _mm512_mullo_epi64(tens, Lanes(10))), 8));
}

// The index of the highest byte of each lane whose top bit is set (a lane of 0 gives -1).
__m512i HighestMarkedByte(__m512i marks) {
    return _mm512_srai_epi64(_mm512_sub_epi64(Lanes(63), _mm512_lzcnt_epi64(marks)), 3);
}

// What a group of up to eight values needs laid out, worked out together.
struct GroupTexts {
    __mmask8 Negative = 0;  // below 0 (not -0)
    // Whole numbers below 10^8: their digit characters and how many.
    __mmask8 Whole = 0;
    alignas(64) std::uint64_t WholeText[8];
    alignas(64) std::uint64_t WholeLength[8];
    // The others that FindFifteenDigits takes: their 15 digit characters, 16 bytes a lane
    // (the even lanes' and the odd lanes' apart, each with room to read 16 on), the index of
    // the last digit that is not 0 and the exponent of the first.
    __mmask8 Fifteen = 0;
    alignas(64) char EvenDigits[64 + 16];
    alignas(64) char OddDigits[64 + 16];
    alignas(64) std::int64_t Last[8];
    alignas(64) std::int64_t Exponent[8];

    const char* Digits(int lane) const {
        return (lane % 2 == 0 ? EvenDigits : OddDigits) + lane / 2 * 16;
    }
};

// FormatCsvNumber's whole numbers, those below 10^8 (WriteWholeNumberEightAtATime's last step).
void WorkOutWholeNumbers(__m512d magnitude, __mmask8 present, GroupTexts& texts) {
    const __mmask8 small =
        _mm512_mask_cmp_pd_mask(present, magnitude, _mm512_set1_pd(1e8), _CMP_LT_OQ);
    const __m512i whole = _mm512_maskz_cvttpd_epu64(small, magnitude);
    texts.Whole = _mm512_mask_cmp_pd_mask(small, _mm512_cvtepu64_pd(whole), magnitude, _CMP_EQ_OQ);
    if (texts.Whole == 0) return;
    const __m512i digits = EightDigitValuesOfLanes(whole);
    // The leading zeros are the lowest bytes, the last digit always counts: the number of
    // zero bytes below the lowest byte that is not 0, with the last digit's byte marked.
    const __m512i marked = _mm512_or_si512(digits, Lanes(std::uint64_t{1} << 56));
    const __m512i lowestBit =
        _mm512_and_si512(marked, _mm512_sub_epi64(_mm512_setzero_si512(), marked));
    const __m512i zeroBits = _mm512_and_si512(
        _mm512_sub_epi64(Lanes(63), _mm512_lzcnt_epi64(lowestBit)), Lanes(~std::uint64_t{7}));
    _mm512_store_si512(
        texts.WholeText,
        _mm512_srlv_epi64(_mm512_add_epi64(digits, Lanes(kZeroCharacters)), zeroBits));
    _mm512_store_si512(texts.WholeLength,
                       _mm512_sub_epi64(Lanes(8), _mm512_srli_epi64(zeroBits, 3)));
}

// FindFifteenDigits (csv_number_format.cpp) for the `candidates`.
void WorkOutFifteenDigits(__m512d magnitude, __mmask8 candidates, GroupTexts& texts) {
    const __mmask8 inRange =
        _mm512_mask_cmp_pd_mask(candidates, magnitude, _mm512_set1_pd(1e-7), _CMP_GE_OQ) &
        _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(1e15), _CMP_LT_OQ);
    if (inRange == 0) return;
    // DecimalExponent: floor(binary exponent * log10(2)), then one comparison.
    const __m512i binaryExponent = _mm512_sub_epi64(
        _mm512_and_si512(_mm512_srli_epi64(_mm512_castpd_si512(magnitude), 52), Lanes(0x7FF)),
        Lanes(1023));
    const __m512i low = _mm512_srai_epi64(_mm512_mullo_epi64(binaryExponent, Lanes(78913)), 18);
    // Indexes held within the tables for the lanes out of range too, which are not used.
    const __m512i lastPower = Lanes(std::size(kFifteenDigitPowersOfTen) - 1);
    const __m512i nextPower = _mm512_min_epi64(
        _mm512_max_epi64(_mm512_add_epi64(low, Lanes(1 - kLowestFifteenDigitExponent)),
                         _mm512_setzero_si512()),
        lastPower);
    const __mmask8 reachesNext = _mm512_cmp_pd_mask(
        magnitude, _mm512_i64gather_pd(nextPower, kFifteenDigitPowersOfTen, 8), _CMP_GE_OQ);
    const __m512i exponent = _mm512_mask_add_epi64(low, reachesNext, low, Lanes(1));
    const __m512i scaleIndex = _mm512_min_epi64(
        _mm512_max_epi64(_mm512_sub_epi64(Lanes(14), exponent), _mm512_setzero_si512()),
        Lanes(std::size(kExactPowersOfTen) - 1));
    const __m512d scale = _mm512_i64gather_pd(scaleIndex, kExactPowersOfTen, 8);
    const __m512d scaled = _mm512_mul_pd(magnitude, scale);
    const __m512d twoToThe52 = _mm512_set1_pd(0x1p52);
    const __m512d rounded = _mm512_sub_pd(_mm512_add_pd(scaled, twoToThe52), twoToThe52);
    texts.Fifteen = inRange & _mm512_cmp_pd_mask(rounded, _mm512_set1_pd(1e14), _CMP_GE_OQ) &
                    _mm512_cmp_pd_mask(rounded, _mm512_set1_pd(1e15), _CMP_LT_OQ) &
                    _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(scaled, rounded)),
                                       _mm512_set1_pd(kRoundingMargin), _CMP_LT_OQ);
    if (texts.Fifteen == 0) return;
    // The first seven digits and the last eight. The quotient of a whole number below 10^15
    // by 10^8 lies at least 10^-8 from the next whole number when it is none, more than its
    // rounding error: rounding it down gives the whole quotient, and the rest is exact.
    const __m512d firstSeven = _mm512_roundscale_pd(_mm512_div_pd(rounded, _mm512_set1_pd(1e8)),
                                                    _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d lastEight =
        _mm512_sub_pd(rounded, _mm512_mul_pd(firstSeven, _mm512_set1_pd(1e8)));
    const __m512i high =
        _mm512_srli_epi64(EightDigitValuesOfLanes(_mm512_cvttpd_epu64(firstSeven)), 8);
    const __m512i low8 = EightDigitValuesOfLanes(_mm512_cvttpd_epu64(lastEight));
    // The last digit that is not 0: adding 0x7F to a digit sets its top bit unless 0.
    const __m512i topBits = Lanes(0x8080808080808080);
    const __m512i lowNonZero =
        _mm512_and_si512(_mm512_add_epi64(low8, Lanes(0x7F7F7F7F7F7F7F7F)), topBits);
    const __m512i highNonZero = _mm512_and_si512(
        _mm512_and_si512(_mm512_add_epi64(high, Lanes(0x7F7F7F7F7F7F7F7F)), topBits),
        Lanes(~(std::uint64_t{0xFF} << 56)));
    const __mmask8 lastInLow = _mm512_test_epi64_mask(lowNonZero, lowNonZero);
    _mm512_store_si512(texts.Last, _mm512_mask_blend_epi64(
                                       lastInLow, HighestMarkedByte(highNonZero),
                                       _mm512_add_epi64(HighestMarkedByte(lowNonZero), Lanes(7))));
    _mm512_store_si512(texts.Exponent, exponent);
    // The fifteen characters: the first seven, then the last eight over the eighth byte.
    const __m512i lowText = _mm512_add_epi64(low8, Lanes(kZeroCharacters));
    const __m512i firstWord = _mm512_or_si512(_mm512_add_epi64(high, Lanes(kZeroCharacters >> 8)),
                                              _mm512_slli_epi64(lowText, 56));
    const __m512i secondWord = _mm512_srli_epi64(lowText, 8);
    _mm512_store_si512(texts.EvenDigits, _mm512_unpacklo_epi64(firstWord, secondWord));
    _mm512_store_si512(texts.OddDigits, _mm512_unpackhi_epi64(firstWord, secondWord));
}

}  // namespace

char* WriteCsvValuesAvx512(char* out, const double* values, std::size_t count,
                           std::string_view separator) {
    for (std::size_t first = 0; first < count; first += 8) {
        const int inGroup = static_cast<int>(std::min<std::size_t>(8, count - first));
        const auto present = static_cast<__mmask8>((1U << inGroup) - 1);
        const __m512d value = _mm512_maskz_loadu_pd(present, values + first);
        const __m512d magnitude = _mm512_abs_pd(value);
        GroupTexts texts;
        texts.Negative = _mm512_mask_cmp_pd_mask(present, value, _mm512_setzero_pd(), _CMP_LT_OQ);
        WorkOutWholeNumbers(magnitude, present, texts);
        WorkOutFifteenDigits(magnitude, present & ~texts.Whole, texts);
        for (int lane = 0; lane < inGroup; ++lane) {
            const int negative = texts.Negative >> lane & 1;
            if (texts.Whole >> lane & 1) {
                *out = '-';
                out += negative;
                StoreEight(out, texts.WholeText[lane]);
                out += texts.WholeLength[lane];
            } else if (texts.Fifteen >> lane & 1) {
                *out = '-';
                out += negative;
                out =
                    WriteFifteenDigits(out, texts.Digits(lane), static_cast<int>(texts.Last[lane]),
                                       static_cast<int>(texts.Exponent[lane]), separator);
            } else {
                out =
                    FormatCsvNumber(out, values[first + static_cast<std::size_t>(lane)], separator);
            }
            *out++ = ';';
        }
    }
    return out;
}

}  // namespace kelvra::detail

KELVRA_TARGET_END()

#else

namespace kelvra::detail {

// No AVX-512 here: the value-by-value writer stands in.
char* WriteCsvValuesAvx512(char* out, const double* values, std::size_t count,
                           std::string_view separator) {
    return WriteCsvValuesPortable(out, values, count, separator);
}

}  // namespace kelvra::detail

#endif
