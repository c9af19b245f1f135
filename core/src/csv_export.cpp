#include "kelvra/csv_export.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "kelvra/export_path.h"
#include "kelvra/text_file_writer.h"

namespace kelvra {
namespace {

constexpr int kSignificantDigits = 15;
// Lines are gathered and handed to the file in chunks of about this size.
constexpr std::size_t kChunkSize = 1 << 20;
// Room for the longest number text, the separator aside: "-1.23456789012345E-308".
constexpr std::size_t kNumberTextRoom = 32;

// A value as its significant digits (no trailing zeros) and the decimal exponent of the first.
struct DecimalDigits {
    bool Negative = false;
    char Digits[24] = {};
    int Count = 0;
    int Exponent = 0;

    void StripTrailingZeros() {
        while (Count > 1 && Digits[Count - 1] == '0') --Count;
    }
};

// Parses to_chars' scientific form, "-d.ddde+XX".
DecimalDigits ParseScientific(const char* first, const char* last) {
    DecimalDigits decimal;
    if (*first == '-') {
        decimal.Negative = true;
        ++first;
    }
    while (first != last && *first != 'e') {
        if (*first != '.') decimal.Digits[decimal.Count++] = *first;
        ++first;
    }
    if (first != last) {
        ++first;  // "e"
        if (*first == '+') ++first;
        std::from_chars(first, last, decimal.Exponent);
    }
    decimal.StripTrailingZeros();
    return decimal;
}

// Values read from a dump are mostly short decimals. Finds m / 10^k with m below 10^15 that
// reads back as the value (the division is exact-then-rounded, as reading the text would be);
// such a text of at most 15 digits is also the value rounded to 15 digits (DBL_DIG).
bool FindShortDecimal(double value, DecimalDigits& decimal) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
    double scale = 1;
    for (int decimals = 1; decimals <= 22; ++decimals) {
        scale *= 10;  // powers of ten up to 1e22 are exact
        const double scaled = magnitude * scale;
        if (scaled >= 1e15) return false;
        // Rounds to the nearest whole number: below 2^52, adding 2^52 leaves no fraction bits.
        // Much cheaper than a call of nearbyint on this hot path.
        const double whole = (scaled + 0x1p52) - 0x1p52;
        // Off by more than rounding error: not yet the right number of decimals. This cheap
        // test spares a division on every step but the last.
        if (std::fabs(scaled - whole) > scaled * 0x1p-50) continue;
        if (whole / scale == magnitude) {
            const auto result =
                std::to_chars(decimal.Digits, decimal.Digits + sizeof decimal.Digits,
                              static_cast<std::int64_t>(whole));
            decimal.Negative = value < 0;
            decimal.Count = static_cast<int>(result.ptr - decimal.Digits);
            decimal.Exponent = decimal.Count - 1 - decimals;
            decimal.StripTrailingZeros();
            return true;
        }
    }
    return false;
}

// The value rounded to 15 significant digits, as "%.15G" would round it.
DecimalDigits SignificantDigits(double value) {
    DecimalDigits decimal;
    if (FindShortDecimal(value, decimal)) return decimal;
    char buffer[40];
    // The shortest text that reads back as the value: within the normal range, when it has no
    // more than 15 digits they are the value rounded to 15 digits, as above.
    if (std::fabs(value) >= DBL_MIN) {
        const auto shortest =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        decimal = ParseScientific(buffer, shortest.ptr);
        if (decimal.Count <= kSignificantDigits) return decimal;
    }
    const auto rounded = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    return ParseScientific(buffer, rounded.ptr);
}

char* CopyText(char* out, const char* text, std::size_t length) {
    if (length > 0) std::memcpy(out, text, length);
    return out + length;
}

// Lays the digits out as "%.15G" does: fixed form for exponents -4 to 14, else d.dddE+XX with
// at least two exponent digits.
char* FormatGeneral(char* out, const DecimalDigits& decimal, std::string_view separator) {
    const char* digits = decimal.Digits;
    const int count = decimal.Count;
    const int exponent = decimal.Exponent;
    if (decimal.Negative) *out++ = '-';

    if (exponent < -4 || exponent >= kSignificantDigits) {
        *out++ = digits[0];
        if (count > 1) {
            out = CopyText(out, separator.data(), separator.size());
            out = CopyText(out, digits + 1, static_cast<std::size_t>(count - 1));
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) *out++ = '0';
        return std::to_chars(out, out + 4, magnitude).ptr;
    }
    if (exponent >= 0) {
        const int wholeDigits = exponent + 1;
        if (count <= wholeDigits) {
            out = CopyText(out, digits, static_cast<std::size_t>(count));
            std::memset(out, '0', static_cast<std::size_t>(wholeDigits - count));
            return out + (wholeDigits - count);
        }
        out = CopyText(out, digits, static_cast<std::size_t>(wholeDigits));
        out = CopyText(out, separator.data(), separator.size());
        return CopyText(out, digits + wholeDigits, static_cast<std::size_t>(count - wholeDigits));
    }
    *out++ = '0';
    out = CopyText(out, separator.data(), separator.size());
    std::memset(out, '0', static_cast<std::size_t>(-exponent - 1));
    out += -exponent - 1;
    return CopyText(out, digits, static_cast<std::size_t>(count));
}

// Writes the number text; returns its end. `out` has room for kNumberTextRoom characters
// beside the separator.
char* FormatCsvNumber(char* out, double value, std::string_view separator) {
    if (std::isnan(value)) return CopyText(out, "nan", 3);
    if (std::isinf(value)) return value < 0 ? CopyText(out, "-inf", 4) : CopyText(out, "inf", 3);
    // Negative zero too: it is no negative number.
    if (value == 0) return CopyText(out, "0", 1);
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // Whole numbers, most of a dump's values, fit 15 digits in fixed form.
        return std::to_chars(out, out + kNumberTextRoom, static_cast<std::int64_t>(value)).ptr;
    }
    return FormatGeneral(out, SignificantDigits(value), separator);
}

void AppendCsvNumber(std::string& out, double value, std::string_view separator) {
    // A locale's decimal separator is one character of a few bytes at most.
    constexpr std::size_t kSeparatorRoom = 16;
    if (separator.size() <= kSeparatorRoom) {
        char buffer[kNumberTextRoom + kSeparatorRoom];
        out.append(buffer, FormatCsvNumber(buffer, value, separator));
    } else {
        std::string buffer(kNumberTextRoom + separator.size(), '\0');
        buffer.resize(static_cast<std::size_t>(FormatCsvNumber(buffer.data(), value, separator) -
                                               buffer.data()));
        out.append(buffer);
    }
}

}  // namespace

std::string CsvNumberText(double value, std::string_view decimalSeparator) {
    std::string text;
    AppendCsvNumber(text, value, decimalSeparator);
    return text;
}

std::string WriteCsvExport(const TelemetryProfile& profile, const RecordStore& store,
                           int recordCount, std::string_view inputPath,
                           std::string_view decimalSeparator) {
    if (inputPath.empty()) return std::string(kNoInputFile);
    const std::string path = ExportFilePath(inputPath, ".csv");

    TextFileWriter writer(path);
    if (writer.Ok()) {
        std::string chunk;
        chunk.reserve(kChunkSize + 64 * 1024);
        for (const std::string_view name : profile.FieldNames) {
            chunk.append(name);
            chunk.push_back(';');
        }
        chunk.append("\r\n");

        const int lastSlot = std::clamp(recordCount, 0, store.Capacity());
        for (int slot = 1; slot <= lastSlot && writer.Ok(); ++slot) {
            for (const double value : store.Record(slot).Values) {
                AppendCsvNumber(chunk, value, decimalSeparator);
                chunk.push_back(';');
            }
            chunk.append("\r\n");
            if (chunk.size() >= kChunkSize) {
                writer.Write(chunk);
                chunk.clear();
            }
        }
        writer.Write(chunk);
    }
    if (!writer.Commit()) return WriteFailedStatus(path, writer.Error());
    return path + std::string(kHasBeenWritten);
}

}  // namespace kelvra
