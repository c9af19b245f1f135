#include "load/readers/common_row_parser.h"

#include "system/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "load/number_scan.h"
#include "load/quoted_text.h"

namespace kelvra::detail {
namespace {

bool EndsValue(char c) {
    return c == ',' || c == ')';
}

#if defined(__SSE2__)
// Powers of ten as whole numbers, 10^0 to 10^8.
constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The positions of "," and ")" among the 64 characters from `p`, as bits (bit i for p[i]).
// `p` must have 64 readable characters.
std::uint64_t SeparatorBits(const char* p) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(block, _mm_set1_epi8(',')), _mm_cmpeq_epi8(block, _mm_set1_epi8(')')))));
        bits |= std::uint64_t{mask} << (16 * i);
    }
    return bits;
}

// Reads the `length` characters at `p` when they are a number of the most common form,
// "[-]digits[.digits]" with at most 8 digits before the "." and 15 in all: with one look at 16
// characters and no branch on the digit counts. `p` must have 32 readable characters. Returns
// false for any other text (the caller then reads it the general way). The value is the
// mantissa divided by an exact power of ten, both exact doubles: one correctly rounded
// division, so the double that the general reader gives.
bool ReadCommonNumber(const char* p, int length, double& value) {
    if (length > 15) return false;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // "0" to "9" become the 10 smallest signed bytes.
    const __m128i shifted = _mm_sub_epi8(block, _mm_set1_epi8(static_cast<char>('0' + 128)));
    const auto digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 10)))));
    const auto dots =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('.'))));
    const int start = *p == '-' ? 1 : 0;
    const int end = length;
    const unsigned body = ((1u << end) - 1) & ~((1u << start) - 1);
    const unsigned dot = dots & body;
    if (((digits | dot) & body) != body || (dot & (dot - 1)) != 0) return false;
    const int dotAt = dot != 0 ? std::countr_zero(dot) : end;
    const int wholeDigits = dotAt - start;
    const int fractionDigits = dot != 0 ? end - dotAt - 1 : 0;
    if (wholeDigits < 1 || wholeDigits > 8 || fractionDigits > 8) return false;
    const std::uint64_t whole = DigitsValue(LoadEight(p + start), wholeDigits);
    const std::uint64_t fraction =
        DigitsValue(LoadEight(p + dotAt + 1), fractionDigits > 0 ? fractionDigits : 1) &
        (fractionDigits > 0 ? ~std::uint64_t{0} : 0);
    const double mantissa = static_cast<double>(whole * kPowersOfTen[fractionDigits] + fraction);
    // Whole numbers, most of a dump's values, need no division.
    const double magnitude =
        fractionDigits == 0 ? mantissa : mantissa / kExactPowersOfTen[fractionDigits];
    value = start != 0 ? -magnitude : magnitude;
    return true;
}
#endif

}  // namespace

const char* ReadGeneralNumber(const char* p, const char* end, double& value) {
    if (*p == ' ' || *p == '\t') return nullptr;
    const ScannedNumber number = ScanNumber(p, end);
    if (number.Consumed == 0) return nullptr;
    value = number.Value;
    return p + number.Consumed;
}

bool ParseCommonRowPortable(std::string_view text, std::size_t open, std::span<double> values,
                            int dateColumn, CommonRow& row) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const std::size_t width = values.size();
    const char* p = begin + open + 1;
    row.HasDate = false;
#if defined(__SSE2__)
    // The "," and ")" of 64 characters from windowStart on: where each number ends is known
    // before it is read, so the next value's start never waits for the number's digits.
    const char* windowStart = p;
    std::uint64_t window = 0;
#endif
    for (std::size_t column = 0;; ++column) {
        if (p == end || column >= width) return false;
        const char* const valueStart = p;
        const char c = *p;
        double value = 0.0;
        if (c == '\'') {
            const QuotedTextEnd quoted = SkipQuotedText(p, end);
            if (!quoted.Closed) return false;
            p = quoted.At;
        } else if (c == 'N') {
            if (end - p < 4 || std::memcmp(p, "NULL", 4) != 0) return false;
            p += 4;
        } else {
            const char* numberEnd = nullptr;
#if defined(__SSE2__)
            if (end - p >= 96) {
                const auto offset = static_cast<std::size_t>(p - windowStart);
                std::uint64_t ahead = offset < 64 ? window >> offset : 0;
                if (ahead == 0) {
                    windowStart = p;
                    window = SeparatorBits(p);
                    ahead = window;
                }
                const int length = ahead != 0 ? std::countr_zero(ahead) : 64;
                if (ReadCommonNumber(p, length, value)) numberEnd = p + length;
            }
#endif
            if (numberEnd == nullptr) numberEnd = ReadGeneralNumber(p, end, value);
            if (numberEnd == nullptr) return false;
            p = numberEnd;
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
            row.ValueCount = column + 1;
            return true;
        }
        ++p;
    }
}

#if !(defined(__x86_64__) && defined(__GNUC__))
// No x86 readers here: the portable one stands in for them.
bool ParseCommonRowAvx2(std::string_view text, std::size_t open, std::span<double> values,
                        int dateColumn, CommonRow& row) {
    return ParseCommonRowPortable(text, open, values, dateColumn, row);
}

bool ParseCommonRowAvx512(std::string_view text, std::size_t open, std::span<double> values,
                          int dateColumn, CommonRow& row) {
    return ParseCommonRowPortable(text, open, values, dateColumn, row);
}

#endif

bool ParseCommonRow(std::string_view text, std::size_t open, std::span<double> values,
                    int dateColumn, CommonRow& row) {
    static const RowReader reader = Processor().Avx512 ? ParseCommonRowAvx512
                                    : Processor().Avx2 ? ParseCommonRowAvx2
                                                       : ParseCommonRowPortable;
    return reader(text, open, values, dateColumn, row);
}

}  // namespace kelvra::detail
