#include "common_row_parser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

#include "number_scan.h"

namespace kelvra::detail {
namespace {

bool EndsValue(char c) {
    return c == ',' || c == ')';
}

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

// Moves past the quoted text whose opening quote is at `p`; returns the position after its
// closing quote, or nullptr when a line break or the end of the text cuts it off.
const char* SkipQuotedText(const char* p, const char* end) {
    ++p;
    for (;;) {
        p = FindQuoteEscapeOrLineBreak(p, end);
        if (p == end || *p == '\n') return nullptr;
        if (*p == '\\') {
            if (p + 1 == end || p[1] == '\n') return nullptr;
            p += 2;
        } else if (p + 1 != end && p[1] == '\'') {
            p += 2;  // '' stands for one quote
        } else {
            return p + 1;
        }
    }
}

}  // namespace

bool ParseCommonRow(std::string_view text, std::size_t open, std::span<double> values,
                    int dateColumn, CommonRow& row) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const std::size_t width = values.size();
    const char* p = begin + open + 1;
    row.HasDate = false;
    for (std::size_t column = 0;; ++column) {
        if (p == end || column >= width) return false;
        const char* const valueStart = p;
        const char c = *p;
        double value = 0.0;
        if (c == '\'') {
            p = SkipQuotedText(p, end);
            if (p == nullptr) return false;
        } else if (c == 'N') {
            if (end - p < 4 || std::memcmp(p, "NULL", 4) != 0) return false;
            p += 4;
        } else {
            const NumberReading number = ScanNumber(p, end);
            if (number.Consumed == 0 || c == ' ' || c == '\t') return false;
            value = number.Value;
            p += number.Consumed;
        }
        if (p == end || !EndsValue(*p)) return false;
        values[column] = value;
        if (static_cast<int>(column) == dateColumn) {
            row.DateStart = static_cast<std::size_t>(valueStart - begin);
            row.DateEnd = static_cast<std::size_t>(p - begin);
            row.HasDate = true;
        }
        if (*p == ')') {
            for (std::size_t i = column + 1; i < width; ++i) values[i] = 0.0;
            row.End = static_cast<std::size_t>(p + 1 - begin);
            return true;
        }
        ++p;
    }
}

}  // namespace kelvra::detail
