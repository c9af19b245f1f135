/*
 * Computes a field's figures in one pass over its values and turns them into text lines for all
 * records or a span of them. OfRecords does the counting and Of calls it for the full range.
 * StatisticsText writes the figures; SpanStatisticsTexts takes that line, works the deviation into
 * it and puts a heading before it, built from the numbers and times in a RecordSpan. Records are
 * numbered from 1 throughout, so record r is read at index r - 1.
 */
#include "chart/field_statistics.h"

#include <algorithm>
#include <cmath>

#include "kelvra/value_text.h"

namespace kelvra {

FieldStatistics FieldStatistics::Of(std::span<const double> values) {
    return OfRecords(values, 1, static_cast<int>(values.size()));
}

FieldStatistics FieldStatistics::OfRecords(std::span<const double> values, int first, int last) {
    FieldStatistics stats;
    // Both ends are clipped before the loop, so a span that misses the values, or an empty input,
    // runs no step and returns the initial zeros.
    first = std::max(first, 1);
    last = std::min<long long>(last, static_cast<long long>(values.size()));
    // Welford's running mean and sum of squared deviations: no cancellation for values far
    // from 0 with a small spread.
    long double mean = 0;
    long double squares = 0;
    for (int record = first; record <= last; ++record) {
        const double value = values[static_cast<std::size_t>(record - 1)];
        // Infinities and NaN are counted and skipped before they reach the running figures, since
        // a single one would spoil the mean for all later values.
        if (!std::isfinite(value)) {
            ++stats.NotFinite;
            continue;
        }
        // The Count test lets the first finite value replace the initial 0, and the strict
        // comparison keeps the earliest record among equals: 3, 1, 1 gives minimum 1 at record 2.
        if (stats.Count == 0 || value < stats.Minimum) {
            stats.Minimum = value;
            stats.MinimumRecord = record;
        }
        if (stats.Count == 0 || value > stats.Maximum) {
            stats.Maximum = value;
            stats.MaximumRecord = record;
        }
        ++stats.Count;
        // delta is taken from the old mean and the last factor from the new one, so the mean must
        // be updated between them, with Count already raised. For 2, 4, 9 the mean goes 2, 3, 5
        // and squares 0, 2, 26.
        const long double delta = value - mean;
        mean += delta / stats.Count;
        squares += delta * (value - mean);
    }
    if (stats.Count > 0) stats.Mean = static_cast<double>(mean);
    // One value alone would divide by 0. With 2, 4, 9 this is the root of 26 / 2, about 3.61.
    if (stats.Count > 1) {
        stats.StandardDeviation = static_cast<double>(std::sqrt(squares / (stats.Count - 1)));
    }
    return stats;
}

QString StatisticsText(const TelemetryProfile& profile, int field, const FieldStatistics& stats,
                       const std::string& decimalSeparator) {
    const QString notFinite = stats.NotFinite == 0 ? QString()
                              : stats.NotFinite == 1
                                  ? QStringLiteral("1 value not finite")
                                  : QStringLiteral("%1 values not finite").arg(stats.NotFinite);
    // Without a finite value the zeros in stats are no real minimum or mean, so only the note is
    // returned, which is empty when nothing was counted.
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

RecordSpan MakeRecordSpan(int first, int last, std::string_view firstTimestamp,
                          std::string_view lastTimestamp) {
    constexpr std::size_t kDateLength = 10;  // "YYYY-MM-DD"
    constexpr std::size_t kMonthStart = 5;   // "MM-DD HH:MM:SS"
    constexpr std::size_t kTimeStart = 11;   // "HH:MM:SS"
    constexpr std::size_t kTimeEnd = 19;
    const bool oneDay =
        firstTimestamp.substr(0, kDateLength) == lastTimestamp.substr(0, kDateLength);
    // Cuts a stamp at fixed positions: "2024-08-29 20:02:15 UTC" gives "20:02:15" from 11 or
    // "08-29 20:02:15" from 5. A stamp that does not reach past the start is returned whole,
    // because substr throws for a start beyond the end.
    auto part = [oneDay](std::string_view stamp) {
        const std::size_t start = oneDay ? kTimeStart : kMonthStart;
        if (stamp.size() <= start)
            return QString::fromUtf8(stamp.data(), static_cast<qsizetype>(stamp.size()));
        const std::string_view shown = stamp.substr(start, kTimeEnd - start);
        return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    };
    return RecordSpan{first, last, part(firstTimestamp), part(lastTimestamp)};
}

QStringList SpanStatisticsTexts(const TelemetryProfile& profile, int field, const RecordSpan& span,
                                const FieldStatistics& stats, const std::string& decimalSeparator) {
    // Both ends belong to the span: records 5 to 7 are three.
    const int records = span.Last - span.First + 1;
    const QString times =
        records == 1 ? span.FirstTime : span.FirstTime + QStringLiteral("\u2013") + span.LastTime;
    const QString count =
        records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
    const QString numbers = records == 1
                                ? QStringLiteral("#%1").arg(span.First)
                                : QStringLiteral("#%1\u2013#%2").arg(span.First).arg(span.Last);
    QString figures = StatisticsText(profile, field, stats, decimalSeparator);
    if (stats.Count > 0) {
        const QString deviation = QString::fromStdString(
            ValueText(profile, -1, stats.StandardDeviation, decimalSeparator));
        // The "; " stands only before the note on values that are not finite, so it tells where
        // the figures end. The deviation goes in front of it: "mean 5.00; 1 value not finite"
        // becomes "mean 5.00   sd 3.61; 1 value not finite".
        const qsizetype note = figures.indexOf(QStringLiteral("; "));
        const QString sd = QStringLiteral("   sd ") + deviation;
        if (note < 0) {
            figures += sd;
        } else {
            figures.insert(note, sd);
        }
    }
    // Reached when the span holds no values of either kind, as when it lies wholly outside them.
    if (figures.isEmpty()) figures = QStringLiteral("no value");
    return {QStringLiteral("span %1 (%2, %3): ").arg(numbers, count, times) + figures,
            QStringLiteral("span (%1, %2): ").arg(count, times) + figures,
            QStringLiteral("span %1: ").arg(times) + figures, QStringLiteral("span: ") + figures};
}

}  // namespace kelvra
