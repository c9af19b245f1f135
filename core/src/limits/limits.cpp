/*
 * Judges telemetry values against up to four optional bounds per field. Set stores the bounds as
 * given and also derives plain numbers from them, so the three forms must change together.
 * AnyOutside compares a whole record with the innermost bounds and answers only yes or no, while
 * CrossingOf takes one field's bounds, as Of returns them, and tells which one was crossed.
 */
#include "kelvra/limits.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvra {
namespace {

// Stands in for a missing bound: no value compares strictly beyond it, so the comparisons need no
// test for absence.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

std::string_view LevelName(LimitLevel level) {
    switch (level) {
        case LimitLevel::Caution:
            return "yellow";
        case LimitLevel::Alarm:
            return "red";
        case LimitLevel::Inside:
            break;
    }
    return {};
}

// Red is tested before yellow, since a value past red is usually past yellow too: with yellow high
// 80 and red high 90, 95 gives "red high" and 85 "yellow high". Exactly 80 crosses nothing, and
// neither does NaN, for which each comparison is false.
LimitCrossing CrossingOf(const FieldLimits& limits, double value) {
    if (limits.RedHigh && value > *limits.RedHigh) {
        return {LimitLevel::Alarm, "red high", *limits.RedHigh};
    }
    if (limits.RedLow && value < *limits.RedLow)
        return {LimitLevel::Alarm, "red low", *limits.RedLow};
    if (limits.YellowHigh && value > *limits.YellowHigh) {
        return {LimitLevel::Caution, "yellow high", *limits.YellowHigh};
    }
    if (limits.YellowLow && value < *limits.YellowLow) {
        return {LimitLevel::Caution, "yellow low", *limits.YellowLow};
    }
    return {};
}

Limits::Limits(int fieldCount)
    : fields_(static_cast<std::size_t>(std::max(fieldCount, 0))),
      thresholds_(fields_.size(), Thresholds{-kInfinity, -kInfinity, kInfinity, kInfinity}),
      insideLow_(fields_.size(), -kInfinity),
      insideHigh_(fields_.size(), kInfinity) {}

const FieldLimits* Limits::Of(int field) const {
    if (field < 0 || field >= FieldCount()) return nullptr;
    const std::optional<FieldLimits>& limits = fields_[static_cast<std::size_t>(field)];
    return limits ? &*limits : nullptr;
}

void Limits::Set(int field, const FieldLimits& limits) {
    if (field < 0 || field >= FieldCount()) return;
    std::optional<FieldLimits>& slot = fields_[static_cast<std::size_t>(field)];
    // Setting a field again replaces its bounds without counting it twice.
    if (!slot) ++limited_;
    slot = limits;
    const Thresholds& t = thresholds_[static_cast<std::size_t>(field)] = {
        limits.RedLow.value_or(-kInfinity), limits.YellowLow.value_or(-kInfinity),
        limits.YellowHigh.value_or(kInfinity), limits.RedHigh.value_or(kInfinity)};
    // The tighter bound on each side: red low 10 and yellow low 20 give 20, red low 10 alone gives
    // 10.
    insideLow_[static_cast<std::size_t>(field)] = std::max(t.RedLow, t.YellowLow);
    insideHigh_[static_cast<std::size_t>(field)] = std::min(t.YellowHigh, t.RedHigh);
}

bool Limits::AnyOutside(std::span<const double> values) const {
    const std::size_t count = std::min(values.size(), insideLow_.size());
    const double* value = values.data();
    const double* low = insideLow_.data();
    const double* high = insideHigh_.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Two values at a time, without a branch: most records lie wholly inside, and the compiler
    // leaves the plain loop below unvectorised (its comparisons may trap).
    __m128d outside = _mm_setzero_pd();
    // Five values take two rounds here and leave the last to the plain loop. NaN counts as inside
    // in both.
    for (; i + 2 <= count; i += 2) {
        const __m128d pair = _mm_loadu_pd(value + i);
        outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmplt_pd(pair, _mm_loadu_pd(low + i)),
                                               _mm_cmpgt_pd(pair, _mm_loadu_pd(high + i))));
    }
    if (_mm_movemask_pd(outside) != 0) return true;
#endif
    bool rest = false;
    for (; i < count; ++i) rest |= (value[i] < low[i]) | (value[i] > high[i]);
    return rest;
}

}  // namespace kelvra
