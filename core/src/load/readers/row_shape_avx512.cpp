// The shape scan for processors with AVX-512 (F, BW), chosen at run time (row_shape.cpp): 64
// characters classified at once, straight into masks.

#include "load/readers/row_shape.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "load/bare_value.h"
#include "load/quoted_text.h"
#include "system/x86_target.h"

KELVRA_TARGET_BEGIN("avx512f,avx512bw,bmi,bmi2,popcnt")

namespace kelvra::detail {
namespace avx512 {

#include "load/readers/row_shape_scan.h"

struct Classifier {
    static BlockBits BitsOfWholeBlock(const char* p) {
        const __m512i block = _mm512_loadu_si512(p);
        const auto is = [&block](char c) {
            return _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(c));
        };
        // "'", "(" and ")" are the codes 39 to 41, tab and line feed 9 and 10: a range each.
        const __mmask64 quoteOrParen = _mm512_cmple_epu8_mask(
            _mm512_sub_epi8(block, _mm512_set1_epi8('\'')), _mm512_set1_epi8(2));
        const __mmask64 tabOrLineFeed = _mm512_cmple_epu8_mask(
            _mm512_sub_epi8(block, _mm512_set1_epi8('\t')), _mm512_set1_epi8(1));
        BlockBits bits;
        bits.Commas = is(',');
        bits.Ends = bits.Commas | quoteOrParen | tabOrLineFeed | is(' ') | is('\r');
        return bits;
    }
};

}  // namespace avx512

bool ScanRowShapeAvx512(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    return avx512::ScanRowShapeWith<avx512::Classifier>(text, open, dateColumn, row);
}

}  // namespace kelvra::detail

KELVRA_TARGET_END()

#else

namespace kelvra::detail {

// No AVX-512 here: the portable scan stands in.
bool ScanRowShapeAvx512(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    return ScanRowShapePortable(text, open, dateColumn, row);
}

}  // namespace kelvra::detail

#endif
