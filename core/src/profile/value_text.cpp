#include "kelvra/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kelvra {
namespace {

// 2^63: the first double past the signed 64-bit range (its negation is the range's minimum).
constexpr double kInt64Limit = 9223372036854775808.0;

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

std::string TwoDecimalText(double value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));

    // A value that rounds to zero shows no sign: "-0.00" would read as a value below zero.
    if (digits.starts_with('-') && digits.find_first_not_of("0.", 1) == std::string_view::npos) {
        digits.remove_prefix(1);
    }
    std::string text;
    text.reserve(digits.size() + decimalSeparator.size());
    const std::size_t point = digits.find('.');
    text.append(digits.substr(0, point));
    text.append(decimalSeparator);
    text.append(digits.substr(point + 1));
    return text;
}

}  // namespace

std::string ValueText(const TelemetryProfile& profile, int field, double value,
                      std::string_view decimalSeparator) {
    if (profile.IsIntegerColumn(field) && std::isfinite(value)) {
        // nearbyint follows the default rounding mode, nearest with ties to even.
        const double rounded = std::nearbyint(value);
        if (rounded >= -kInt64Limit && rounded < kInt64Limit) {
            char buffer[24];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(rounded));
            return std::string(buffer, result.ptr);
        }
    }
    return TwoDecimalText(value, decimalSeparator);
}

}  // namespace kelvra
