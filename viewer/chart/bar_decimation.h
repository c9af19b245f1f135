// Bars for a chart with more points than pixels. Bars narrower than a pixel look like one bar
// per pixel column reaching from the column's lowest to its highest value (and to the base line
// 0), so that is what gets drawn: a few hundred bars instead of a hundred thousand.
#pragma once

#include <qcustomplot.h>

#include <functional>
#include <span>
#include <vector>

#include "kelvra/limits.h"

namespace kelvra {

struct BarSeries {
    QVector<QCPBarsData> Bars;  // sorted by key
    double Width = 1.0;         // bar width in key units
    // The level of each bar (parallel to Bars) when a level was asked for, else empty.
    std::vector<LimitLevel> Levels;
};

// Where a value stands against its field's limits.
using LevelOfValue = std::function<LimitLevel(double value)>;

// Bars for `values` (point r, 1-based, at key r) over the key range [lower, upper] shown on
// `pixelColumns` pixel columns; a point is in range when its place, r - 0.5 to r + 0.5,
// reaches into it. When the points in range fit the columns, each point becomes a
// bar `plainWidth` wide. Otherwise each column holding points gets a bar to its largest value
// when that is above 0, one to its smallest when that is below 0, and a bar of height 0 when
// all its values are 0; these are one column wide. Values that are not finite are left out:
// the chart marks them apart. With `levelOf`, each bar gets the level of its value, or for a
// column of points the worst level of the column's values (a low value out of range shows in
// the column's bar even when only its top is drawn).
BarSeries BarsForView(std::span<const double> values, double lower, double upper, int pixelColumns,
                      double plainWidth, const LevelOfValue& levelOf = {});

}  // namespace kelvra
