/*
 * Keeps four straight line items, one for each possible bound, and shows or hides them as the
 * limits change. The constructor creates them in the order red low, yellow low, yellow high, red
 * high, and Show pairs line i with bound i, so both arrays must keep that order.
 */
#include "chart/limit_lines.h"

#include <qcustomplot.h>

#include <array>
#include <optional>

#include "look/window_style.h"

namespace kelvra {

LimitLines::LimitLines(QCustomPlot& plot) : plot_(plot) {
    const std::array<bool, 4> alarm = {true, false, false, true};
    for (bool red : alarm) {
        auto* line = new QCPItemStraightLine(&plot_);
        line->setLayer(QStringLiteral("main"));
        QPen pen(red ? kAlarmColour : kCautionColour, kWidth, red ? kAlarmDash : kCautionDash);
        // Qt's default square cap would lengthen each dash at both ends and narrow the gaps that
        // tell the two patterns apart.
        pen.setCapStyle(Qt::FlatCap);
        line->setPen(pen);
        line->setSelectable(false);
        line->setClipToAxisRect(true);
        line->point1->setType(QCPItemPosition::ptPlotCoords);
        line->point2->setType(QCPItemPosition::ptPlotCoords);
        line->setVisible(false);
        lines_.push_back(line);
    }
}

void LimitLines::Show(const FieldLimits* limits) {
    const std::array<std::optional<double>, 4> bounds =
        limits ? std::array<std::optional<double>, 4>{limits->RedLow, limits->YellowLow,
                                                      limits->YellowHigh, limits->RedHigh}
               : std::array<std::optional<double>, 4>{};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        QCPItemStraightLine* line = lines_[i];
        line->setVisible(bounds[i].has_value());
        // A hidden line keeps its old coordinates, as there is no bound to read.
        if (!bounds[i]) continue;
        // Two points at the same value: a horizontal line across the whole plot.
        line->point1->setCoords(0, *bounds[i]);
        // The keys 0 and 1 only have to differ, to give the line its direction; it runs on beyond
        // both.
        line->point2->setCoords(1, *bounds[i]);
    }
}

std::vector<const QCPItemStraightLine*> LimitLines::Shown() const {
    std::vector<const QCPItemStraightLine*> shown;
    for (const QCPItemStraightLine* line : lines_) {
        if (line->visible()) shown.push_back(line);
    }
    return shown;
}

}  // namespace kelvra
