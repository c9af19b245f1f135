#include "kelvra/limits.h"

#include <algorithm>
#include <limits>

#include "kelvra/csv_export.h"

namespace kelvra {
namespace {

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

std::string DescribeCrossing(const LimitCrossing& crossing, std::string_view decimalSeparator) {
    if (crossing.Level == LimitLevel::Inside) return {};
    const bool high = crossing.Bound.ends_with("high");
    return std::string(high ? "above " : "below ") + std::string(crossing.Bound) + " " +
           CsvNumberText(crossing.BoundValue, decimalSeparator);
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
    if (!slot) ++limited_;
    slot = limits;
    const Thresholds& t = thresholds_[static_cast<std::size_t>(field)] = {
        limits.RedLow.value_or(-kInfinity), limits.YellowLow.value_or(-kInfinity),
        limits.YellowHigh.value_or(kInfinity), limits.RedHigh.value_or(kInfinity)};
    insideLow_[static_cast<std::size_t>(field)] = std::max(t.RedLow, t.YellowLow);
    insideHigh_[static_cast<std::size_t>(field)] = std::min(t.YellowHigh, t.RedHigh);
}

bool Limits::AnyOutside(std::span<const double> values) const {
    const std::size_t count = std::min(values.size(), insideLow_.size());
    const double* low = insideLow_.data();
    const double* high = insideHigh_.data();
    // Without a branch per value: most records lie wholly inside.
    bool outside = false;
    for (std::size_t i = 0; i < count; ++i) {
        outside |= (values[i] < low[i]) | (values[i] > high[i]);
    }
    return outside;
}

}  // namespace kelvra
