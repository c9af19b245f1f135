/*
 * Picks the points in view and turns them into bars, one per point while they fit the pixel
 * columns, otherwise at most two per column. Both ways append in rising key order and keep Levels
 * in step with Bars.
 */
#include "chart/bar_decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvra {

BarSeries BarsForView(std::span<const double> values, double lower, double upper, int pixelColumns,
                      double plainWidth, const LevelOfValue& levelOf) {
    BarSeries series;
    const long long count = static_cast<long long>(values.size());
    // Written as a negation so that NaN bounds also give an empty series.
    if (count == 0 || !(upper > lower)) return series;
    // Points whose place (r - 0.5 .. r + 0.5) reaches into the range, 1-based.
    const long long first =
        std::clamp<long long>(std::llround(std::floor(lower - 0.5)) + 1, 1, count);
    // For the range 2.7 to 5.2, first is floor(2.2) + 1 = 3 and last is ceil(5.7) - 1 = 5.
    const long long last =
        std::clamp<long long>(std::llround(std::ceil(upper + 0.5)) - 1, 1, count);
    if (last < first) return series;
    const long long inView = last - first + 1;

    if (pixelColumns <= 0 || inView <= pixelColumns) {
        series.Width = plainWidth;
        series.Bars.reserve(static_cast<qsizetype>(inView));
        for (long long r = first; r <= last; ++r) {
            const double value = values[static_cast<std::size_t>(r - 1)];
            if (!std::isfinite(value)) continue;
            series.Bars.append(QCPBarsData(static_cast<double>(r), value));
            if (levelOf) series.Levels.push_back(levelOf(value));
        }
        return series;
    }

    // With 1000 points over 0.5 to 1000.5 on 250 columns the width is 4: column 0 ends at 4.5,
    // takes points 1 to 4 and has key 2.5.
    const double columnWidth = (upper - lower) / pixelColumns;
    series.Width = columnWidth;
    series.Bars.reserve(2 * pixelColumns);
    long long r = first;
    for (int column = 0; column < pixelColumns && r <= last; ++column) {
        const double columnEnd = lower + (column + 1) * columnWidth;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        bool any = false;
        LimitLevel worst = LimitLevel::Inside;
        // The last column takes whatever rounding left over.
        for (; r <= last && (static_cast<double>(r) < columnEnd || column == pixelColumns - 1);
             ++r) {
            const double value = values[static_cast<std::size_t>(r - 1)];
            if (!std::isfinite(value)) continue;
            low = std::min(low, value);
            high = std::max(high, value);
            any = true;
            // Relies on LimitLevel being ordered from Inside up to the worst.
            if (levelOf) worst = std::max(worst, levelOf(value));
        }
        if (!any) continue;
        const double key = lower + (column + 0.5) * columnWidth;
        if (high > 0) series.Bars.append(QCPBarsData(key, high));
        if (low < 0) series.Bars.append(QCPBarsData(key, low));
        if (!(high > 0) && !(low < 0)) series.Bars.append(QCPBarsData(key, 0.0));
        // resize fills only the entries just added, so one or two bars get this column's level.
        if (levelOf) series.Levels.resize(static_cast<std::size_t>(series.Bars.size()), worst);
    }
    return series;
}

}  // namespace kelvra
