#include "row_shape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "bare_value.h"

namespace kelvra::detail {
namespace {

constexpr std::ptrdiff_t kBlock = 64;

// Of 64 characters, one bit each (bit i for the i-th): those that end a bare value, and the
// commas among them.
struct BlockBits {
    std::uint64_t Ends = 0;
    std::uint64_t Commas = 0;
};

BlockBits BitsOfWholeBlock(const char* p) {
    BlockBits bits;
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i commas = _mm_cmpeq_epi8(block, _mm_set1_epi8(','));
        // "'", "(" and ")" are the codes 39 to 41, tab and line feed 9 and 10: a range each,
        // tested by one subtraction and one unsigned minimum.
        const __m128i fromQuote = _mm_sub_epi8(block, _mm_set1_epi8('\''));
        const __m128i quoteOrParen =
            _mm_cmpeq_epi8(_mm_min_epu8(fromQuote, _mm_set1_epi8(2)), fromQuote);
        const __m128i fromTab = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
        const __m128i tabOrLineFeed =
            _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(1)), fromTab);
        const __m128i spaceOrCr = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                               _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
        const __m128i ends = _mm_or_si128(_mm_or_si128(commas, quoteOrParen),
                                          _mm_or_si128(tabOrLineFeed, spaceOrCr));
        bits.Ends |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(ends))} << (16 * i);
        bits.Commas |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(commas))} << (16 * i);
    }
#else
    for (int i = 0; i < kBlock; ++i) {
        if (!IsBareValueChar(p[i])) bits.Ends |= std::uint64_t{1} << i;
        if (p[i] == ',') bits.Commas |= std::uint64_t{1} << i;
    }
#endif
    return bits;
}

// The bits of the 64 characters from `p`; past `end` each character counts as a line break,
// which no row of this shape holds.
BlockBits BitsOfBlock(const char* p, const char* end) {
    if (end - p >= kBlock) return BitsOfWholeBlock(p);
    char padded[kBlock];
    std::memset(padded, '\n', sizeof padded);
    std::memcpy(padded, p, static_cast<std::size_t>(end - p));
    return BitsOfWholeBlock(padded);
}

}  // namespace

bool ScanRowShape(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto noteDate = [&](const char* valueStart, const char* valueEnd) {
        row.HasDate = true;
        row.DateStart = static_cast<std::size_t>(valueStart - begin);
        row.DateEnd = static_cast<std::size_t>(valueEnd - begin);
    };
    const char* p = begin + open + 1;  // where value `column` starts
    std::int64_t column = 0;
    row.HasDate = false;
    for (;;) {
        if (p != end && *p == '\'') {
            const char* const valueStart = p;
            p = SkipQuotedText(p, end);
            if (p == nullptr || p == end) return false;
            if (column == dateColumn) noteDate(valueStart, p);
            if (*p == ')') {
                row.End = static_cast<std::size_t>(p + 1 - begin);
                return true;
            }
            if (*p != ',') return false;
            ++p;
            ++column;
            continue;
        }
        // Bare values, a block of characters at a time: the commas before the first other
        // character that ends a bare value each end one.
        const char* valueStart = p;
        for (const char* block = p;; block += kBlock) {
            const BlockBits bits = BitsOfBlock(block, end);
            const std::uint64_t others = bits.Ends & ~bits.Commas;
            const int first = others == 0 ? 64 : std::countr_zero(others);
            const std::uint64_t commas =
                first == 64 ? bits.Commas : bits.Commas & ((std::uint64_t{1} << first) - 1);
            if (commas != 0) {
                // Columns are counted up to the date's only: past it, any count will do.
                if (column <= dateColumn) {
                    const int count = std::popcount(commas);
                    if (dateColumn < column + count) {
                        const char* dateStart = valueStart;
                        std::uint64_t later = commas;
                        for (std::int64_t k = column; k < dateColumn; ++k) {
                            dateStart = block + std::countr_zero(later) + 1;
                            later &= later - 1;
                        }
                        noteDate(dateStart, block + std::countr_zero(later));
                    }
                    column += count;
                }
                valueStart = block + (63 - std::countl_zero(commas)) + 1;
            }
            if (first == 64) continue;
            const char* const stop = block + first;
            if (stop >= end) return false;  // cut off by the end of the text
            if (*stop == ')') {
                if (column == dateColumn) noteDate(valueStart, stop);
                row.End = static_cast<std::size_t>(stop + 1 - begin);
                return true;
            }
            // A quote may only open a value; anything else breaks this shape.
            if (*stop != '\'' || stop != valueStart) return false;
            p = stop;
            break;
        }
    }
}

std::string_view PeekDateValue(std::string_view text, std::size_t open, int dateColumn) {
    const char* const end = text.data() + text.size();
    const char* p = text.data() + open + 1;
    for (int column = 0;; ++column) {
        const char* const valueStart = p;
        if (p != end && *p == '\'') {
            p = SkipQuotedText(p, end);
            if (p == nullptr) return {};
        } else {
            while (p != end && IsBareValueChar(*p)) ++p;
        }
        if (p == end) return {};
        if (column == dateColumn) {
            if (*p != ',' && *p != ')') return {};
            return {valueStart, static_cast<std::size_t>(p - valueStart)};
        }
        if (*p != ',') return {};
        ++p;
    }
}

}  // namespace kelvra::detail
