#include "chart/non_finite_marks.h"

#include <qcustomplot.h>
#include <cmath>

namespace kelvra {
namespace {

// Shapes in pixels around the point they mark, drawn inside the plot: a mark centred on the
// edge itself would be cut in half there.
constexpr double kHalfWidth = 5;
constexpr double kNear = 2;        // from the edge to the triangle's tip
constexpr double kFar = 10;        // from the edge to its base
constexpr double kRingCentre = 7;  // from the bottom edge
constexpr double kRingRadius = 4;

QPainterPath Triangle(double tip, double base) {
    QPainterPath path;
    path.moveTo(0, tip);
    path.lineTo(-kHalfWidth, base);
    path.lineTo(kHalfWidth, base);
    path.closeSubpath();
    return path;
}

QCPGraph* MarkGraph(QCustomPlot& plot, const QPainterPath& shape, bool filled) {
    QCPGraph* graph = plot.addGraph();
    graph->setLineStyle(QCPGraph::lsNone);
    // A custom shape is drawn at size / 6 of its own units: 6 keeps them pixels.
    graph->setScatterStyle(QCPScatterStyle(shape, QPen(NonFiniteMarks::kColour, filled ? 1 : 2),
                                           filled ? QBrush(NonFiniteMarks::kColour) : QBrush(), 6));
    graph->setSelectable(QCP::stNone);
    return graph;
}

void SetMarks(QCPGraph* graph, const QVector<double>& keys, double value) {
    graph->setData(keys, QVector<double>(keys.size(), value), true);
}

}  // namespace

NonFiniteMarks::NonFiniteMarks(QCustomPlot& plot) : plot_(plot) {
    QPainterPath ring;
    ring.addEllipse(QPointF(0, -kRingCentre), kRingRadius, kRingRadius);
    above_ = MarkGraph(plot, Triangle(kNear, kFar), true);
    below_ = MarkGraph(plot, Triangle(-kNear, -kFar), true);
    notANumber_ = MarkGraph(plot, ring, false);
}

void NonFiniteMarks::Mark(std::span<const double> values) {
    aboveKeys_.clear();
    belowKeys_.clear();
    notANumberKeys_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        if (std::isfinite(value)) continue;
        const auto key = static_cast<double>(i + 1);
        if (std::isnan(value)) {
            notANumberKeys_.append(key);
        } else if (value > 0) {
            aboveKeys_.append(key);
        } else {
            belowKeys_.append(key);
        }
    }
    Place();
}

void NonFiniteMarks::Place() {
    const QCPRange range = plot_.yAxis->range();
    SetMarks(above_, aboveKeys_, range.upper);
    SetMarks(below_, belowKeys_, range.lower);
    SetMarks(notANumber_, notANumberKeys_, range.lower);
}

std::optional<double> NonFiniteMarks::MarkPixel(double value) const {
    if (std::isfinite(value)) return std::nullopt;
    const QCPRange range = plot_.yAxis->range();
    if (std::isnan(value)) return plot_.yAxis->coordToPixel(range.lower) - kRingCentre;
    const double middle = (kNear + kFar) / 2;
    if (value > 0) return plot_.yAxis->coordToPixel(range.upper) + middle;
    return plot_.yAxis->coordToPixel(range.lower) - middle;
}

}  // namespace kelvra
