// Statistics of one field over the charted records, or over a span of them: the smallest and
// largest value, each with the record that first holds it, the mean and the standard deviation.
#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

struct FieldStatistics {
    int Count = 0;      // finite values, the ones the figures below are taken over
    int NotFinite = 0;  // values that are +inf, -inf or not a number, left out of the figures
    double Minimum = 0;
    int MinimumRecord = 0;  // 1-based; the first record holding the minimum
    double Maximum = 0;
    int MaximumRecord = 0;  // 1-based; the first record holding the maximum
    double Mean = 0;
    // The sample standard deviation (divided by Count - 1); 0 for fewer than two values.
    double StandardDeviation = 0;

    // The statistics of `values`, record r's value at r - 1. Count 0 when there is no finite
    // value.
    static FieldStatistics Of(std::span<const double> values);
    // The statistics of records `first` .. `last` of `values` (record r's value at r - 1),
    // clipped to the values; the records named are those of `values`.
    static FieldStatistics OfRecords(std::span<const double> values, int first, int last);
};

// The statistics line for `field` of `profile`: "min V (#r)   max V (#r)   mean M", minimum
// and maximum as the value panel shows them (ValueText), the mean with two decimals, all with
// `decimalSeparator`; then "; N values not finite" ("1 value") when there are such, or that
// note alone without a finite value. The empty text when there is no value at all.
QString StatisticsText(const TelemetryProfile& profile, int field, const FieldStatistics& stats,
                       const std::string& decimalSeparator);

// A span of records with the times of its first and last record.
struct RecordSpan {
    int First = 0;
    int Last = 0;
    QString FirstTime;
    QString LastTime;
};

// The span of records `first` .. `last` stamped `firstTimestamp` and `lastTimestamp`
// ("YYYY-MM-DD HH:MM:SS UTC"): their times of day when both lie on one day, else month, day and
// time ("08-29 20:02:15"), since a span across midnight would read backwards.
RecordSpan MakeRecordSpan(int first, int last, std::string_view firstTimestamp,
                          std::string_view lastTimestamp);

// The statistics line for a span: "span #F–#L (N records, T1–T2): " (one record: "span #F
// (1 record, T1): "), then the figures as StatisticsText writes them and "   sd S", the standard
// deviation with two decimals, all with `decimalSeparator`. Then shorter versions for a narrow
// room, each with the same figures: "span (N records, T1–T2): ", "span T1–T2: ", "span: ".
QStringList SpanStatisticsTexts(const TelemetryProfile& profile, int field, const RecordSpan& span,
                                const FieldStatistics& stats, const std::string& decimalSeparator);

}  // namespace kelvra
