// The bounds of a field's limits as horizontal lines across the chart: yellow bounds dashed in
// the caution colour, red bounds dash-dotted in the alarm colour, so that the two levels stay
// apart in greyscale too. They lie above the series, across the whole plot.
#pragma once

#include <Qt>
#include <vector>

#include "kelvra/limits.h"

class QCPItemStraightLine;
class QCustomPlot;

namespace kelvra {

class LimitLines {
  public:
    static constexpr Qt::PenStyle kCautionDash = Qt::DashLine;
    static constexpr Qt::PenStyle kAlarmDash = Qt::DashDotLine;
    static constexpr int kWidth = 2;

    // Adds the (hidden) lines to `plot`, which must outlive them.
    explicit LimitLines(QCustomPlot& plot);
    LimitLines(const LimitLines&) = delete;
    LimitLines& operator=(const LimitLines&) = delete;

    // A line at each bound of `limits`; none for nullptr. Does not replot.
    void Show(const FieldLimits* limits);

    // The lines shown, in the order red low, yellow low, yellow high, red high (those there).
    std::vector<const QCPItemStraightLine*> Shown() const;

  private:
    QCustomPlot& plot_;
    std::vector<QCPItemStraightLine*> lines_;  // red low, yellow low, yellow high, red high
};

}  // namespace kelvra
