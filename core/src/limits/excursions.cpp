/*
 * Turns records into excursions, one for each unbroken stretch in which a field is outside its
 * limits. ExcursionTracker needs the records in order: Add opens and extends one run per limited
 * field, Close moves a run to the finished list, and Finish closes what is still open and sorts
 * the result. FindExcursions feeds it from a store; the remaining functions sum up excursions or
 * search the records directly.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "kelvra/limits.h"

namespace kelvra {
namespace {

// How far `value` lies out of the range of `limits` that an excursion leaves (the yellow one,
// else the red one), on the side it crossed: the larger, the worse.
double Excess(const FieldLimits& limits, double value) {
    // Yellow comes first even for a value beyond red, so all excesses on one side of a field share
    // a baseline: with yellow at 80 and red at 90, a value of 95 gives 15.
    const std::optional<double> high = limits.YellowHigh ? limits.YellowHigh : limits.RedHigh;
    const std::optional<double> low = limits.YellowLow ? limits.YellowLow : limits.RedLow;
    if (high && value > *high) return value - *high;
    if (low && value < *low) return *low - value;
    return 0;
}

}  // namespace

void SortExcursions(std::vector<Excursion>& excursions) {
    std::ranges::sort(excursions, [](const Excursion& a, const Excursion& b) {
        // Level is swapped between the two sides, so higher levels come first, while records and
        // fields still ascend.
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
    // The shortcut holds only while no run is open: a record wholly inside its limits must still
    // reach the loop to close open runs.
    if (openRuns_ == 0 && !limits_.AnyOutside(values)) return;
    for (const int field : limitedFields_) {
        // limitedFields_ ascends, so once one field lies past the values, the later ones do too.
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
            ++openRuns_;
            run.Found =
                Excursion{field, level, record, record, StampText(timestamp), {}, value, record};
            run.WorstExcess = excess;
        } else {
            run.Found.Level = std::max(run.Found.Level, level);
            // Strictly greater, so a tie keeps the earlier record. With a yellow range of 10 to
            // 80, the values 83, 85, 4, 50 make one run with excesses 3, 5 and 6: its worst value
            // is 4, and 50 closes it.
            if (excess > run.WorstExcess) {
                run.WorstExcess = excess;
                run.Found.WorstValue = value;
                run.Found.WorstRecord = record;
            }
        }
        run.Found.LastRecord = record;
        run.Found.LastTime.Assign(timestamp);
    }
}

void ExcursionTracker::Close(Run& run) {
    --openRuns_;
    done_.push_back(std::move(run.Found));
    // A fresh Run lets the same field open another excursion later.
    run = Run{};
}

std::vector<Excursion> ExcursionTracker::Finish() {
    for (Run& run : runs_) {
        if (run.Open) Close(run);
    }
    std::vector<Excursion> found = std::move(done_);
    // A moved-from vector has no promised contents; clearing it leaves the tracker empty.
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

std::vector<LimitLevel> WorstLevels(const std::vector<Excursion>& excursions, int fieldCount) {
    std::vector<LimitLevel> worst(static_cast<std::size_t>(std::max(fieldCount, 0)),
                                  LimitLevel::Inside);
    for (const Excursion& excursion : excursions) {
        if (excursion.Field < 0 || excursion.Field >= fieldCount) continue;
        LimitLevel& level = worst[static_cast<std::size_t>(excursion.Field)];
        level = std::max(level, excursion.Level);
    }
    return worst;
}

std::string OutOfLimitsNote(const std::vector<Excursion>& excursions, int fieldCount) {
    int fields = 0;
    int red = 0;
    for (const LimitLevel level : WorstLevels(excursions, fieldCount)) {
        // Each comparison adds 0 or 1. Red fields count in both totals, as in "3 fields out of
        // limits (1 red)".
        fields += level != LimitLevel::Inside;
        red += level == LimitLevel::Alarm;
    }
    if (fields == 0) return "no field out of limits";
    std::string note =
        std::to_string(fields) + (fields == 1 ? " field" : " fields") + " out of limits";
    if (red > 0) note += " (" + std::to_string(red) + " red)";
    return note;
}

int NextRecordOutside(const Limits& limits, const RecordStore& store, int count, int field,
                      int from, bool forward) {
    if (limits.Of(field) == nullptr || field >= store.RecordWidth()) return 0;
    count = std::clamp(count, 0, store.Capacity());
    const int step = forward ? 1 : -1;
    // The search starts beside `from`, never on it, and doesn't wrap. With a count of 10, going
    // forward from 0 starts at 1, and from 10 the start is 11, so the loop doesn't run and the
    // answer is 0.
    for (int record = std::clamp(from + step, 0, count + 1); record >= 1 && record <= count;
         record += step) {
        if (limits.LevelOf(field, store.Value(record, field)) != LimitLevel::Inside) {
            return record;
        }
    }
    return 0;
}

}  // namespace kelvra
