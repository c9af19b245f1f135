#include "load/quoted_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>

namespace kelvra::detail {
namespace {

// The position of the first quote, backslash or line break at or after `p`, or `end`.
// Sixteen characters at a time: quoted texts are mostly dates, 19 characters long.
const char* FindQuoteEscapeOrLineBreak(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('\'');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lineBreak = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
            _mm_cmpeq_epi8(block, lineBreak));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + std::countr_zero(mask);
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\'' || *p == '\\' || *p == '\n') return p;
    }
    return end;
}

}  // namespace

QuotedTextEnd SkipQuotedText(const char* quote, const char* end) {
    const char* p = quote + 1;
    for (;;) {
        p = FindQuoteEscapeOrLineBreak(p, end);
        if (p == end || *p == '\n') return {p, false};
        if (*p == '\\') {
            if (p + 1 == end || p[1] == '\n') return {p + 1, false};
            p += 2;
        } else if (p + 1 != end && p[1] == '\'') {
            p += 2;  // '' stands for one quote
        } else {
            return {p + 1, true};
        }
    }
}

}  // namespace kelvra::detail
