#include "csv_row_text.h"

#include <cstring>

namespace kelvra::detail {
namespace {

// Longest number text taken as it stands: fifteen characters hold at most fifteen digits.
constexpr std::size_t kLongestCopiedNumber = 15;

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
    const auto length = static_cast<std::size_t>(p - start);
    return length <= kLongestCopiedNumber ? length : 0;
}

CopiedNumbers CopyExportNumbers(const char* p, const char* end, std::size_t maxNumbers,
                                std::string_view separator, char* out) {
    CopiedNumbers copied;
    while (copied.Numbers < maxNumbers && !copied.RowEnded) {
        const std::size_t length = ExportNumberLength(p, end);
        if (length == 0) break;
        const void* const point = std::memchr(p, '.', length);
        if (point != nullptr && separator.size() != 1) break;
        std::memcpy(out, p, length);
        if (point != nullptr) out[static_cast<const char*>(point) - p] = separator[0];
        out[length] = ';';
        copied.RowEnded = p[length] == ')';
        p += length + 1;
        out += length + 1;
        copied.Length += length + 1;
        ++copied.Numbers;
    }
    return copied;
}

}  // namespace kelvra::detail
