#include "chart/field_statistics.h"

#include <cmath>

#include "kelvra/value_text.h"

namespace kelvra {

FieldStatistics FieldStatistics::Of(std::span<const double> values) {
    FieldStatistics stats;
    long double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        if (!std::isfinite(value)) {
            ++stats.NotFinite;
            continue;
        }
        const int record = static_cast<int>(i) + 1;
        if (stats.Count == 0 || value < stats.Minimum) {
            stats.Minimum = value;
            stats.MinimumRecord = record;
        }
        if (stats.Count == 0 || value > stats.Maximum) {
            stats.Maximum = value;
            stats.MaximumRecord = record;
        }
        sum += value;
        ++stats.Count;
    }
    if (stats.Count > 0) stats.Mean = static_cast<double>(sum / stats.Count);
    return stats;
}

QString StatisticsText(const TelemetryProfile& profile, int field, const FieldStatistics& stats,
                       const std::string& decimalSeparator) {
    const QString notFinite = stats.NotFinite == 0 ? QString()
                              : stats.NotFinite == 1
                                  ? QStringLiteral("1 value not finite")
                                  : QStringLiteral("%1 values not finite").arg(stats.NotFinite);
    if (stats.Count == 0) return notFinite;
    auto valueText = [&](double value) {
        return QString::fromStdString(ValueText(profile, field, value, decimalSeparator));
    };
    // Two decimals for the mean, whole-number field or not: a field index outside the profile.
    const QString mean =
        QString::fromStdString(ValueText(profile, -1, stats.Mean, decimalSeparator));
    const QString figures = QStringLiteral("min %1 (#%2)   max %3 (#%4)   mean %5")
                                .arg(valueText(stats.Minimum))
                                .arg(stats.MinimumRecord)
                                .arg(valueText(stats.Maximum))
                                .arg(stats.MaximumRecord)
                                .arg(mean);
    return notFinite.isEmpty() ? figures : figures + QStringLiteral("; ") + notFinite;
}

}  // namespace kelvra
