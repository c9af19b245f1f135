/*
 * Turns numbers in a row's text into export text by checking and copying characters, without going
 * through a double. The portable copier asks ExportNumberLength about one value after another and
 * stops at the first it refuses, leaving that value unread. The caller can then try
 * CopyExponentForm at the same place. A length of 0 means refusal, also when `end` comes before
 * the "," or ")".
 */
#include "export/csv_row_text.h"

#include <algorithm>
#include <cstring>

#include "export/fifteen_digits.h"
#include "system/processor.h"

namespace kelvra::detail {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EndsValue(char c) {
    return c == ',' || c == ')';
}

}  // namespace

std::size_t ExportNumberLength(const char* p, const char* end) {
    const char* const start = p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (p == end || !IsDigit(*p)) return 0;
    const bool zeroWholePart = *p == '0';
    if (zeroWholePart) {
        ++p;  // no leading zero: "0" is the whole part, or none of it
    } else {
        while (p != end && IsDigit(*p)) ++p;
    }
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && IsDigit(*p)) ++p;
        if (p == fraction || p[-1] == '0') return 0;  // no digit, or a trailing zero
        // The fraction ends in a digit other than 0 by now, so counting its zeros stops without a
        // bound: three in "0.0001" pass, four in "0.00001" do not.
        if (zeroWholePart) {
            // Below 0.0001 "%.15G" takes the exponent form.
            std::size_t zeros = 0;
            while (fraction[zeros] == '0') ++zeros;
            if (zeros > 3) return 0;
        }
    } else if (zeroWholePart && negative) {
        return 0;  // "-0": the export writes "0"
    }
    if (p == end || !EndsValue(*p)) return 0;
    // The sign and the point count too, so "-123456789.12345" with its 14 digits is 16 characters
    // long and is refused.
    const auto length = static_cast<std::size_t>(p - start);
    return length <= kLongestCopiedNumber ? length : 0;
}

std::size_t CopyExponentForm(const char* p, const char* end, std::string_view separator, char* out,
                             std::size_t& written) {
    const char* const start = p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // The significant digits, and the exponent of the first.
    const char* digits = nullptr;
    const char* digitsEnd = nullptr;
    const char* fraction = nullptr;  // the digits after the first, in exponent form
    int exponent = 0;
    if (end - p >= 6 && p[0] == '0' && p[1] == '.') {
        // 0.0000ddd: below 0.0001.
        p += 2;
        const char* const zeros = p;
        while (p != end && *p == '0') ++p;
        if (p - zeros < 4 || p == end || !IsDigit(*p)) return 0;
        // "0.00008" has four zeros after the point, so the exponent of its 8 is -5.
        exponent = -static_cast<int>(p - zeros) - 1;
        digits = p;
        while (p != end && IsDigit(*p)) ++p;
        digitsEnd = p;
        fraction = digits + 1;
    } else {
        if (p == end || *p < '1' || *p > '9') return 0;
        digits = p++;
        fraction = p;
        if (p != end && *p == '.') {
            fraction = ++p;
            while (p != end && IsDigit(*p)) ++p;
            if (p == fraction) return 0;
        }
        digitsEnd = p;
        if (p == end || (*p != 'e' && *p != 'E')) return 0;
        ++p;
        const bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        const char* const exponentDigits = p;
        while (p != end && IsDigit(*p)) ++p;
        const auto exponentLength = p - exponentDigits;
        // The output shows the exponent in two digits, so a longer one is refused here; "06"
        // becomes 0 * 10 + 6.
        if (exponentLength < 1 || exponentLength > 2) return 0;
        exponent = exponentDigits[0] - '0';
        if (exponentLength == 2) exponent = exponent * 10 + exponentDigits[1] - '0';
        if (negativeExponent) exponent = -exponent;
        // In between, "%.15G" writes the number in fixed form.
        if (exponent >= -4 && exponent < 15) return 0;
    }
    const auto significant = 1 + (digitsEnd - fraction);
    // The plain form can reach -100 and below through a long run of zeros, which two exponent
    // digits could not show.
    if (significant > 15 || p == end || !EndsValue(*p) || exponent < -99) return 0;
    if (digitsEnd > fraction && digitsEnd[-1] == '0') return 0;  // a trailing zero
    char* const outStart = out;
    if (negative) *out++ = '-';
    *out++ = *digits;
    if (digitsEnd > fraction) {
        out = WriteSeparator(out, separator);
        out = std::copy(fraction, digitsEnd, out);
    }
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    // Read and written lengths differ here, unlike in the number copiers: "-0.00008" is 8
    // characters read, "-8E-05" is 6 written. The "," or ")" is in neither count.
    written = static_cast<std::size_t>(out - outStart);
    return static_cast<std::size_t>(p - start);
}

CopiedNumbers CopyExportNumbers(const char* p, const char* end, std::size_t maxNumbers,
                                std::string_view separator, char* out) {
    // Chosen on the first call and kept for later ones.
    static const auto copy =
        Processor().Avx512MaskScans ? CopyExportNumbersAvx512 : CopyExportNumbersPortable;
    return copy(p, end, maxNumbers, separator, out);
}

CopiedNumbers CopyExportNumbersPortable(const char* p, const char* end, std::size_t maxNumbers,
                                        std::string_view separator, char* out) {
    CopiedNumbers copied;
    while (copied.Numbers < maxNumbers && !copied.RowEnded) {
        const std::size_t length = ExportNumberLength(p, end);
        if (length == 0) break;
        const void* const point = std::memchr(p, '.', length);
        // One Length serves both sides, so a text must keep its size: with a separator of two
        // characters, "3,2.5)" gives "3;" and stops at 2.5.
        if (point != nullptr && separator.size() != 1) break;
        std::memcpy(out, p, length);
        if (point != nullptr) out[static_cast<const char*>(point) - p] = separator[0];
        out[length] = ';';
        // "12,0.5)" with "," as separator becomes "12;0,5;": two numbers, Length 7, and RowEnded
        // stops the loop before anything after the ")" is read.
        copied.RowEnded = p[length] == ')';
        p += length + 1;
        out += length + 1;
        copied.Length += length + 1;
        ++copied.Numbers;
    }
    return copied;
}

}  // namespace kelvra::detail
