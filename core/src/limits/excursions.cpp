#include <algorithm>
#include <cmath>
#include <tuple>

#include "kelvra/limits.h"

namespace kelvra {
namespace {

// How far `value` lies out of the range of `limits` that an excursion leaves (the yellow one,
// else the red one), on the side it crossed: the larger, the worse.
double Excess(const FieldLimits& limits, double value) {
    const std::optional<double> high = limits.YellowHigh ? limits.YellowHigh : limits.RedHigh;
    const std::optional<double> low = limits.YellowLow ? limits.YellowLow : limits.RedLow;
    if (high && value > *high) return value - *high;
    if (low && value < *low) return *low - value;
    return 0;
}

}  // namespace

void SortExcursions(std::vector<Excursion>& excursions) {
    std::ranges::sort(excursions, [](const Excursion& a, const Excursion& b) {
        return std::tuple(b.Level, a.FirstRecord, a.Field) <
               std::tuple(a.Level, b.FirstRecord, b.Field);
    });
}

ExcursionTracker::ExcursionTracker(const Limits& limits)
    : limits_(limits), runs_(static_cast<std::size_t>(limits.FieldCount())) {
    for (int field = 0; field < limits.FieldCount(); ++field) {
        if (limits.Of(field) != nullptr) limitedFields_.push_back(field);
    }
}

void ExcursionTracker::Add(int record, std::span<const double> values, std::string_view timestamp) {
    for (const int field : limitedFields_) {
        if (static_cast<std::size_t>(field) >= values.size()) break;
        const double value = values[static_cast<std::size_t>(field)];
        const LimitLevel level = limits_.LevelOf(field, value);
        Run& run = runs_[static_cast<std::size_t>(field)];
        if (level == LimitLevel::Inside) {
            if (run.Open) Close(run);
            continue;
        }
        const double excess = Excess(*limits_.Of(field), value);
        if (!run.Open) {
            run.Open = true;
            run.Found =
                Excursion{field, level, record, record, std::string(timestamp), {}, value, record};
            run.WorstExcess = excess;
        } else {
            run.Found.Level = std::max(run.Found.Level, level);
            if (excess > run.WorstExcess) {
                run.WorstExcess = excess;
                run.Found.WorstValue = value;
                run.Found.WorstRecord = record;
            }
        }
        run.Found.LastRecord = record;
        run.Found.LastTime.assign(timestamp);
    }
}

void ExcursionTracker::Close(Run& run) {
    done_.push_back(std::move(run.Found));
    run = Run{};
}

std::vector<Excursion> ExcursionTracker::Finish() {
    for (Run& run : runs_) {
        if (run.Open) Close(run);
    }
    std::vector<Excursion> found = std::move(done_);
    done_.clear();
    SortExcursions(found);
    return found;
}

std::vector<Excursion> FindExcursions(const Limits& limits, const RecordStore& store, int count) {
    ExcursionTracker tracker(limits);
    if (limits.Empty()) return {};
    count = std::clamp(count, 0, store.Capacity());
    for (int record = 1; record <= count; ++record) {
        tracker.Add(record, store.Record(record).Values, store.Timestamp(record));
    }
    return tracker.Finish();
}

}  // namespace kelvra
