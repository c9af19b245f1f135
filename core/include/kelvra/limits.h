// Limits of a table's fields: a caution (yellow) range and an alarm (red) range, read from a
// limits file, and the excursions of the records out of them.
//
// The limits file is plain text, a section per table and a line per field:
//
//   [EPS]
//   # field = red low, yellow low, yellow high, red high   (any of them left empty for none)
//   Battery Volt = 6500, 7000, 8400, 8600
//   Sun Current  = , , 1200, 1500
//
// Section names in any case; the field name is the text before "=" as the profile names it
// (blanks around it don't count); numbers with "." whatever the locale; "#" or ";" starts a
// comment line. A red bound must lie outside its yellow bound, and a low bound below a high one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

enum class LimitLevel : unsigned char {
    Inside = 0,
    Caution = 1,  // outside the yellow range
    Alarm = 2,    // outside the red range
};

// "yellow" or "red" for Caution and Alarm; "" for Inside.
std::string_view LevelName(LimitLevel level);

struct FieldLimits {
    std::optional<double> RedLow;
    std::optional<double> YellowLow;
    std::optional<double> YellowHigh;
    std::optional<double> RedHigh;
};

// The bound a value crossed: the outermost one, for the tooltip "above red high 8600".
struct LimitCrossing {
    LimitLevel Level = LimitLevel::Inside;
    std::string_view Bound;  // "red low", "yellow low", "yellow high" or "red high"; "" inside
    double BoundValue = 0;
};

// Where `value` stands against `limits`: outside a red bound is Alarm, else outside a yellow
// bound Caution. A value equal to a bound is inside it; NaN is inside every range (it can't be
// compared), while an infinite value is beyond every bound on its side.
LimitCrossing CrossingOf(const FieldLimits& limits, double value);


// The limits of the fields of one profile; fields without a line have none.
class Limits {
  public:
    Limits() = default;
    explicit Limits(int fieldCount);

    bool Empty() const { return limited_ == 0; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // The limits of `field`, or nullptr when it has none (or is no field).
    const FieldLimits* Of(int field) const;
    void Set(int field, const FieldLimits& limits);

    // Where `value` of `field` stands (Inside for a field without limits): the fast road, for
    // every value of every record.
    LimitLevel LevelOf(int field, double value) const {
        const Thresholds& t = thresholds_[static_cast<std::size_t>(field)];
        return value < t.RedLow || value > t.RedHigh         ? LimitLevel::Alarm
               : value < t.YellowLow || value > t.YellowHigh ? LimitLevel::Caution
                                                             : LimitLevel::Inside;
    }

    // Whether any of `values` (a record's, from field 0) lies out of its field's range,
    // yellow or red: the quick test that lets the records wholly inside pass.
    bool AnyOutside(std::span<const double> values) const;

  private:
    // The bounds as plain numbers, -inf and +inf where there is none; a field without a yellow
    // range is caution nowhere but where it is alarm.
    struct Thresholds {
        double RedLow;
        double YellowLow;
        double YellowHigh;
        double RedHigh;
    };
    std::vector<std::optional<FieldLimits>> fields_;
    std::vector<Thresholds> thresholds_;
    // The innermost bound on each side, for AnyOutside.
    std::vector<double> insideLow_;
    std::vector<double> insideHigh_;
    int limited_ = 0;
};

// A line of a limits file that applies nothing, and why ("unknown field \"Battery Volts\"").
struct LimitsProblem {
    int Line = 0;  // from 1
    std::string Reason;
};

struct LimitsReading {
    Limits Fields;
    std::vector<LimitsProblem> Problems;  // the other lines still apply
    // The whole file refused: "not a regular file", "larger than 1 MiB", or why it could not be
    // read. Empty when it was read, and when there is no file at all (which means no limits).
    std::string Refusal;
    bool Found = false;  // a file is there at the path
};

// Reads the limits of `profile`'s table (its section, [TableName]) from a limits file's text.
LimitsReading ParseLimitsText(std::string_view text, const TelemetryProfile& profile);
// Reads the limits file at `path`; see LimitsReading for what a missing or refused file gives.
LimitsReading ReadLimitsFile(const std::string& path, const TelemetryProfile& profile);

// "line 7: unknown field \"Battery Volts\"".
std::string DescribeProblem(const LimitsProblem& problem);

// A run of consecutive records in which a field's value is outside its range (yellow, or red
// where the field has no yellow range).
// A record's timestamp held in place, without memory of its own: a noisy field may leave its
// range a million times in a day. Holds the store's longest timestamp; a longer text is cut.
class StampText {
  public:
    StampText() = default;
    explicit StampText(std::string_view text) { Assign(text); }
    void Assign(std::string_view text) {
        size_ = static_cast<unsigned char>(std::min(text.size(), chars_.size()));
        std::memcpy(chars_.data(), text.data(), size_);
    }
    std::string_view View() const { return {chars_.data(), size_}; }

  private:
    std::array<char, RecordStore::kMaxTimestampLength> chars_{};
    unsigned char size_ = 0;
};

struct Excursion {
    int Field = 0;
    LimitLevel Level = LimitLevel::Caution;  // the worst level in the run
    int FirstRecord = 0;
    int LastRecord = 0;
    StampText FirstTime;  // the records' timestamps
    StampText LastTime;
    int Records() const { return LastRecord - FirstRecord + 1; }
    // The value farthest out of range, and its record.
    double WorstValue = 0;
    int WorstRecord = 0;
};

// Sorts excursions red first, then by their first record, then by field.
void SortExcursions(std::vector<Excursion>& excursions);

// Finds the excursions of records 1 .. `count` of `store`, sorted.
std::vector<Excursion> FindExcursions(const Limits& limits, const RecordStore& store, int count);

// The worst level of each of `fieldCount` fields over `excursions` (Inside for a field with
// none): the mark beside a field's name.
std::vector<LimitLevel> WorstLevels(const std::vector<Excursion>& excursions, int fieldCount);

// The short count the status line adds after a load: "3 fields out of limits (1 red)",
// "1 field out of limits", "no field out of limits".
std::string OutOfLimitsNote(const std::vector<Excursion>& excursions, int fieldCount);

// The record after `from` (`forward`) or before it where `field`'s value lies out of its range,
// among records 1 .. `count` of `store`; 0 when there is none, or the field has no limits.
// `from` may lie outside 1 .. count (0 looks from the start forward).
int NextRecordOutside(const Limits& limits, const RecordStore& store, int count, int field,
                      int from, bool forward);

// The same, for records that come one at a time (a streamed export): Add each record in order,
// then Finish.
class ExcursionTracker {
  public:
    explicit ExcursionTracker(const Limits& limits);
    void Add(int record, std::span<const double> values, std::string_view timestamp);
    // The excursions found, sorted; the tracker starts afresh.
    std::vector<Excursion> Finish();

  private:
    // The run a field is in, if any.
    struct Run {
        bool Open = false;
        Excursion Found;
        double WorstExcess = 0;
    };
    void Close(Run& run);

    const Limits& limits_;
    std::vector<int> limitedFields_;
    std::vector<Run> runs_;
    int openRuns_ = 0;
    std::vector<Excursion> done_;
};

}  // namespace kelvra
