// Statistics of one field over the charted records: the smallest and largest value, each with
// the record that first holds it, and the mean.
#pragma once

#include <QString>
#include <span>
#include <string>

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

    // The statistics of `values`, record r's value at r - 1. Count 0 when there is no finite
    // value.
    static FieldStatistics Of(std::span<const double> values);
};

// The statistics line for `field` of `profile`: "min V (#r)   max V (#r)   mean M", minimum
// and maximum as the value panel shows them (ValueText), the mean with two decimals, all with
// `decimalSeparator`; then "; N values not finite" ("1 value") when there are such, or that
// note alone without a finite value. The empty text when there is no value at all.
QString StatisticsText(const TelemetryProfile& profile, int field, const FieldStatistics& stats,
                       const std::string& decimalSeparator);

}  // namespace kelvra
