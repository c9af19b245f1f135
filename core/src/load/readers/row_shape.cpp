/*
 * Classifies a row's characters into bit masks, so that its end and its date are found without
 * reading the values. The classifier plugs into the scan template of row_shape_scan.h, included
 * inside a namespace so that each instruction set gets its own copy. A dispatcher picks the road
 * once, while the date peek walks character by character and stops at the date.
 */
#include "load/readers/row_shape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "load/bare_value.h"
#include "load/quoted_text.h"
#include "system/processor.h"

namespace kelvra::detail {
namespace portable {

#include "load/readers/row_shape_scan.h"

// Blocks of characters classified 16 at a time with SSE2, which every x86-64 processor has,
// else one at a time.
struct Classifier {
    static BlockBits BitsOfWholeBlock(const char* p) {
        BlockBits bits;
#if defined(__SSE2__)
        for (int i = 0; i < 4; ++i) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i commas = _mm_cmpeq_epi8(block, _mm_set1_epi8(','));
            // "'", "(" and ")" are the codes 39 to 41, tab and line feed 9 and 10: a range
            // each, tested by one subtraction and one unsigned minimum.
            const __m128i fromQuote = _mm_sub_epi8(block, _mm_set1_epi8('\''));
            // SSE2 has no unsigned byte comparison, so min(x, 2) == x stands for x <= 2. Codes
            // below the quote wrap round: "&" (38) gives 255 and fails, as "," (44) does with 5.
            const __m128i quoteOrParen =
                _mm_cmpeq_epi8(_mm_min_epu8(fromQuote, _mm_set1_epi8(2)), fromQuote);
            const __m128i fromTab = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
            const __m128i tabOrLineFeed =
                _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(1)), fromTab);
            const __m128i spaceOrCr = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
            const __m128i ends = _mm_or_si128(_mm_or_si128(commas, quoteOrParen),
                                              _mm_or_si128(tabOrLineFeed, spaceOrCr));
            // Widened to 64 bits before the shift, which reaches 48. A comma at p[35] is bit 3 of
            // block 2, so it lands on bit 3 + 32 = 35.
            bits.Ends |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(ends))} << (16 * i);
            bits.Commas |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(commas))}
                           << (16 * i);
        }
#else
        for (int i = 0; i < kBlock; ++i) {
            if (!IsBareValueChar(p[i])) bits.Ends |= std::uint64_t{1} << i;
            if (p[i] == ',') bits.Commas |= std::uint64_t{1} << i;
        }
#endif
        return bits;
    }
};

}  // namespace portable

bool ScanRowShapePortable(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    return portable::ScanRowShapeWith<portable::Classifier>(text, open, dateColumn, row);
}

bool ScanRowShape(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    // Chosen on the first call and kept; the AVX-512 road must not run on a processor without
    // those instructions.
    static const auto scan =
        Processor().Avx512MaskScans ? ScanRowShapeAvx512 : ScanRowShapePortable;
    return scan(text, open, dateColumn, row);
}

std::string_view PeekDateValue(std::string_view text, std::size_t open, int dateColumn) {
    const char* const end = text.data() + text.size();
    // `open` must lie inside `text`; a "(" as the last character leaves `p` at `end`.
    const char* p = text.data() + open + 1;
    for (int column = 0;; ++column) {
        const char* const valueStart = p;
        if (p != end && *p == '\'') {
            const QuotedTextEnd quoted = SkipQuotedText(p, end);
            if (!quoted.Closed) return {};
            p = quoted.At;
        } else {
            while (p != end && IsBareValueChar(*p)) ++p;
        }
        // Must come before the tests below, which read *p.
        if (p == end) return {};
        if (column == dateColumn) {
            if (*p != ',' && *p != ')') return {};
            return {valueStart, static_cast<std::size_t>(p - valueStart)};
        }
        // A ")" here closes the row before its date column, so there is no date to return.
        if (*p != ',') return {};
        ++p;
    }
}

}  // namespace kelvra::detail
