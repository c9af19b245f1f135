// The values of the selected field that lie outside its limits, drawn over the series in the
// colour of their level: bars in the caution or alarm colour, and on a line chart a dot at each
// such point.
#pragma once

#include <QColor>
#include <span>

#include "chart/bar_decimation.h"

class QCPBars;
class QCPGraph;
class QCustomPlot;

namespace kelvra {

class LevelOverlay {
  public:
    // Adds the overlay's (empty) bars and dots to `plot` on its x and y axes; the plot must
    // outlive them.
    explicit LevelOverlay(QCustomPlot& plot);
    LevelOverlay(const LevelOverlay&) = delete;
    LevelOverlay& operator=(const LevelOverlay&) = delete;

    // Puts the bars of `series` inside the limits (or all of them, without levels) into
    // `inside` and the others into the overlay's caution and alarm bars, all `series.Width`
    // wide; with `outline`, each with a darker edge of its own colour.
    void SetBars(const BarSeries& series, QCPBars& inside, bool outline);
    // A dot at each point of `values` (point r at r - 1) outside the limits.
    void SetPoints(std::span<const double> values, const LevelOfValue& levelOf);
    // No bars and no dots.
    void Clear();

    QCPBars* CautionBars() const { return cautionBars_; }
    QCPBars* AlarmBars() const { return alarmBars_; }
    QCPGraph* CautionPoints() const { return cautionPoints_; }
    QCPGraph* AlarmPoints() const { return alarmPoints_; }

  private:
    QCPBars* cautionBars_;
    QCPBars* alarmBars_;
    QCPGraph* cautionPoints_;
    QCPGraph* alarmPoints_;
};

}  // namespace kelvra
