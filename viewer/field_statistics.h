// Statistics of one field over the charted records: the smallest and largest value, each with
// the record that first holds it, and the mean.
#pragma once

#include <QString>
#include <span>
#include <string>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

struct FieldStatistics {
    int Count = 0;  // values taken into account (values that are not numbers are left out)
    double Minimum = 0;
    int MinimumRecord = 0;  // 1-based; the first record holding the minimum
    double Maximum = 0;
    int MaximumRecord = 0;  // 1-based; the first record holding the maximum
    double Mean = 0;

    // The statistics of `values`, record r's value at r - 1. Count 0 when there is none.
    static FieldStatistics Of(std::span<const double> values);
};

// The statistics line for `field` of `profile`: "min V (#r)   max V (#r)   mean M", minimum
// and maximum as the value panel shows them (ValueText), the mean with two decimals, all with
// `decimalSeparator`; the empty text when the statistics hold no value.
QString StatisticsText(const TelemetryProfile& profile, int field, const FieldStatistics& stats,
                       const std::string& decimalSeparator);

}  // namespace kelvra
