// Copying the numbers of a row text that already read as their export texts, 64 characters at a
// time: the checks of ExportNumberLength (csv_row_text.cpp) done on the masks of a whole block,
// bit i standing for character i.

#include "export/csv_row_text.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "system/x86_target.h"

KELVRA_TARGET_BEGIN("avx512f,avx512bw,bmi,bmi2,popcnt")

namespace kelvra::detail {
namespace {

using Bits = std::uint64_t;

// Bits 0 .. the lowest set bit of `bits`, which must not be 0.
Bits UpToLowest(Bits bits) {
    return bits ^ (bits - 1);
}

// Bits 0 .. the highest set bit of `bits`, which must not be 0.
Bits UpToHighest(Bits bits) {
    return ~Bits{0} >> std::countl_zero(bits);
}

// The characters after each point that belong to its number: the fill of `points` shifted by
// one through `inside`, for as far as a copied number reaches (it has at most 15 characters).
Bits FractionDigits(Bits points, Bits inside) {
    Bits fill = (points << 1) & inside;
    Bits through = inside;
    fill |= through & (fill << 1);
    through &= through << 1;
    fill |= through & (fill << 2);
    through &= through << 2;
    fill |= through & (fill << 4);
    through &= through << 4;
    fill |= through & (fill << 8);
    return fill;
}

// The first characters of runs of at least 16 characters of `inside`: numbers too long to copy.
static_assert(kLongestCopiedNumber == 15);
Bits RunsOfSixteen(Bits inside) {
    const Bits two = inside & (inside >> 1);
    const Bits four = two & (two >> 2);
    const Bits eight = four & (four >> 4);
    return eight & (eight >> 8);
}

// One block of up to 64 characters from `p`, which starts a value; what it copied.
CopiedNumbers CopyBlock(const char* p, std::size_t available, std::size_t maxNumbers,
                        std::string_view separator, char* out) {
    const Bits loaded = available >= 64 ? ~Bits{0} : (Bits{1} << available) - 1;
    const __m512i block = _mm512_maskz_loadu_epi8(loaded, p);
    const auto is = [&block, loaded](char c) -> Bits {
        return _mm512_mask_cmpeq_epi8_mask(loaded, block, _mm512_set1_epi8(c));
    };
    const Bits digits = _mm512_mask_cmple_epu8_mask(
        loaded, _mm512_sub_epi8(block, _mm512_set1_epi8('0')), _mm512_set1_epi8(9));
    const Bits zeros = is('0');
    const Bits points = is('.');
    const Bits minuses = is('-');
    const Bits closes = is(')');

    // Whole numbers only, up to the row's ")" at the furthest.
    Bits region = closes != 0 ? UpToLowest(closes) : loaded;
    Bits ends = (is(',') | closes) & region;
    if (ends == 0) return {};
    region &= UpToHighest(ends);
    Bits starts = ((ends << 1) | 1) & region;
    if (static_cast<std::size_t>(std::popcount(ends)) > maxNumbers) {
        // Ends before the number maxNumbers (counted from 0).
        region &= _pdep_u64(Bits{1} << maxNumbers, starts) - 1;
        ends &= region;
        starts &= region;
    }
    const Bits inside = region & ~ends;
    const Bits fraction = FractionDigits(points, inside);
    const Bits zeroWholePart = zeros & (starts | (minuses << 1));
    const Bits fourZeros = zeros & (zeros >> 1) & (zeros >> 2) & (zeros >> 3);

    Bits bad = inside & ~(digits | points | minuses);
    bad |= minuses & (~starts | ~(digits >> 1));
    bad |= points & (~(digits << 1) | ~(digits >> 1) | fraction);  // also a second point
    bad |= zeroWholePart & (digits >> 1);                          // a leading zero
    bad |= starts & ends;                                          // an empty value
    bad |= RunsOfSixteen(inside);
    bad |= zeros & fraction & (ends >> 1);                      // a trailing zero
    bad |= ((points & (zeroWholePart << 1)) << 1) & fourZeros;  // below 0.0001
    bad |= minuses & (zeros >> 1) & (ends >> 2);                // "-0"
    if (separator.size() != 1) bad |= points;
    bad &= region;

    Bits accepted = region;
    if (bad != 0) {
        // Up to the start of the first number that is not of the form.
        const Bits startsBefore = starts & UpToLowest(bad);
        accepted = (Bits{1} << (63 - std::countl_zero(startsBefore))) - 1;
    }
    if (accepted == 0) return {};

    __m512i text = _mm512_mask_mov_epi8(block, ends, _mm512_set1_epi8(';'));
    if (separator.size() == 1) {
        text = _mm512_mask_mov_epi8(text, points, _mm512_set1_epi8(separator[0]));
    }
    _mm512_mask_storeu_epi8(out, accepted, text);

    CopiedNumbers copied;
    copied.Numbers = static_cast<std::size_t>(std::popcount(ends & accepted));
    copied.Length = static_cast<std::size_t>(64 - std::countl_zero(accepted));
    copied.RowEnded = (closes & accepted) != 0;
    return copied;
}

}  // namespace

CopiedNumbers CopyExportNumbersAvx512(const char* p, const char* end, std::size_t maxNumbers,
                                      std::string_view separator, char* out) {
    CopiedNumbers copied;
    while (copied.Numbers < maxNumbers && !copied.RowEnded && p < end) {
        const CopiedNumbers block = CopyBlock(p, static_cast<std::size_t>(end - p),
                                              maxNumbers - copied.Numbers, separator, out);
        if (block.Length == 0) break;
        copied.Numbers += block.Numbers;
        copied.Length += block.Length;
        copied.RowEnded = block.RowEnded;
        p += block.Length;
        out += block.Length;
    }
    return copied;
}

}  // namespace kelvra::detail

KELVRA_TARGET_END()

#else

namespace kelvra::detail {

CopiedNumbers CopyExportNumbersAvx512(const char* p, const char* end, std::size_t maxNumbers,
                                      std::string_view separator, char* out) {
    return CopyExportNumbersPortable(p, end, maxNumbers, separator, out);
}

}  // namespace kelvra::detail

#endif
