// The value range a chart's value axis shows: the finite values, the limit bounds near them,
// and a small margin.
#pragma once

#include <qcustomplot.h>

#include <optional>
#include <span>

#include "kelvra/limits.h"

namespace kelvra {

struct ValueSpan {
    double Low = 0;
    double High = 0;
};

// The smallest and largest finite value of `values`; nullopt when none is finite.
std::optional<ValueSpan> FiniteSpan(std::span<const double> values);

// `span` and `other` together.
ValueSpan Union(const ValueSpan& span, const ValueSpan& other);

// `span` widened to take in each bound of `limits` (nullptr: none) that lies inside it or
// beyond it by no more than its own height (by 10 % of the value, or 1, for a flat span), so
// that a bound near the data shows while a far one does not squash the data into a line.
ValueSpan WithNearBounds(const ValueSpan& span, const FieldLimits* limits);

// The axis range for `span`: 5 % of its height added on each side; a flat span gets 1 on each
// side first. `standsOnZero` (bars) takes in 0, and then adds no margin below a low end of 0.
QCPRange AxisRangeFor(ValueSpan span, bool standsOnZero);

}  // namespace kelvra
