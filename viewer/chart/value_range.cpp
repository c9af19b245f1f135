/*
 * Works out how much of the value axis a chart shows. FiniteSpan reduces values to a low and a
 * high, Union merges two such spans, and WithNearBounds stretches one to limit bounds close by.
 * AxisRangeFor comes last, as its margin must surround what the others took in.
 */
#include "chart/value_range.h"

#include <algorithm>
#include <cmath>

namespace kelvra {
namespace {

constexpr double kMargin = 0.05;
constexpr double kFlatReach = 0.1;

}  // namespace

std::optional<ValueSpan> FiniteSpan(std::span<const double> values) {
    std::optional<ValueSpan> span;
    for (double value : values) {
        if (!std::isfinite(value)) continue;
        if (!span) {
            span = ValueSpan{value, value};
        } else {
            span->Low = std::min(span->Low, value);
            span->High = std::max(span->High, value);
        }
    }
    return span;
}

ValueSpan Union(const ValueSpan& span, const ValueSpan& other) {
    return {std::min(span.Low, other.Low), std::max(span.High, other.High)};
}

ValueSpan WithNearBounds(const ValueSpan& span, const FieldLimits* limits) {
    if (!limits) return span;
    const double height = span.High - span.Low;
    // A flat span has no height to measure nearness by: at 50 the reach is 5, at 3 it is 1.
    const double reach = height > 0 ? height : std::max(1.0, kFlatReach * std::abs(span.Low));
    ValueSpan widened = span;
    for (const std::optional<double>& bound :
         {limits->RedLow, limits->YellowLow, limits->YellowHigh, limits->RedHigh}) {
        if (!bound || !std::isfinite(*bound)) continue;
        // Tested against the span as given, not the widened one, so that one bound taken in does
        // not bring the next within reach: for 10 to 20, a bound at 28 counts and one at 35 does
        // not.
        if (*bound >= span.Low - reach && *bound <= span.High + reach) {
            widened.Low = std::min(widened.Low, *bound);
            widened.High = std::max(widened.High, *bound);
        }
    }
    return widened;
}

QCPRange AxisRangeFor(ValueSpan span, bool standsOnZero) {
    if (standsOnZero) {
        span.Low = std::min(span.Low, 0.0);
        span.High = std::max(span.High, 0.0);
    }
    // Without this the margin would be 5 % of nothing; 7 becomes 6 to 8, then 5.9 to 8.1.
    if (span.Low == span.High) {
        span.Low -= 1;
        span.High += 1;
    }
    const double margin = (span.High - span.Low) * kMargin;
    const bool fromZero = standsOnZero && span.Low == 0;
    return QCPRange(fromZero ? 0 : span.Low - margin, span.High + margin);
}

}  // namespace kelvra
