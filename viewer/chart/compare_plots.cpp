/*
 * Draws the compared fields as graphs over the selected field's plot and rebuilds them from
 * nothing at each Draw. A new set of series first removes the old graphs and axes, then moves the
 * legend to where it belongs, picks an axis for each series by its unit and ranges the axes it
 * created. The series are kept after drawing and match the graphs by index, which the lookups by
 * field and the span for the left axis depend on.
 */
#include "chart/compare_plots.h"

#include <qcustomplot.h>

#include <algorithm>
#include <map>

#include "chart/compare_fields.h"
#include "look/window_fonts.h"

namespace kelvra {
namespace {

constexpr double kLineWidth = 1.5;

void PaintAxis(QCPAxis& axis, const QColor& colour) {
    const QPen pen(colour, 1);
    axis.setBasePen(pen);
    axis.setTickPen(pen);
    axis.setSubTickPen(pen);
    axis.setTickLabelColor(colour);
    axis.setLabelColor(colour);
    axis.setTickLabelFont(WindowFont(8.25));
    axis.setLabelFont(WindowFont(8.25));
    axis.setLabelPadding(2);
}

}  // namespace

ComparePlots::ComparePlots(QCustomPlot& plot) : plot_(plot) {
    QCPLegend* legend = plot_.legend;
    legend->setFont(WindowFont(8.25));
    // Filling columns first puts the entries side by side in one row, so the legend takes little
    // height from the plot.
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setIconSize(18, 8);
    legend->setMargins(QMargins(2, 1, 2, 0));
    legend->setRowSpacing(0);
    legend->setColumnSpacing(12);
}

ComparePlots::~ComparePlots() = default;

void ComparePlots::RemoveDrawn() {
    // Graphs go before the axes they are drawn on. The left axis is not in axes_, so it survives.
    for (QCPGraph* graph : graphs_) plot_.removeGraph(graph);
    graphs_.clear();
    for (QCPAxis* axis : axes_) plot_.axisRect()->removeAxis(axis);
    axes_.clear();
}

void ComparePlots::ShowLegend(bool shown) {
    // Above the plot, in a row of its own, where it covers no data; in the plot's inset,
    // hidden, when nothing is compared.
    QCPLegend* legend = plot_.legend;
    // Without this return a second call with true would insert another row into the layout.
    if (shown == legendAbove_) return;
    legendAbove_ = shown;
    QCPLayoutGrid* layout = plot_.plotLayout();
    if (shown) {
        plot_.axisRect()->insetLayout()->take(legend);
        layout->insertRow(0);
        layout->addElement(0, 0, legend);
        layout->setRowStretchFactor(0, 0.001);
    } else {
        layout->take(legend);
        // Removes the row that taking the legend out has left empty.
        layout->simplify();
        plot_.axisRect()->insetLayout()->addElement(legend, Qt::AlignRight | Qt::AlignTop);
    }
    legend->setVisible(shown);
}

void ComparePlots::Draw(QCPAbstractPlottable& selected, const QString& selectedTitle,
                        const QString& selectedUnit, std::vector<Series> added) {
    RemoveDrawn();
    added_ = std::move(added);
    QCPLegend* legend = plot_.legend;
    legend->clearItems();
    ShowLegend(!added_.empty());
    plot_.yAxis->setLabel(added_.empty() ? QString() : selectedUnit);
    if (added_.empty()) return;

    selected.setName(selectedTitle);
    selected.addToLegend(legend);
    // One axis per unit; a field without a unit gets one of its own.
    std::map<QString, QCPAxis*> axisOfUnit;
    std::map<QCPAxis*, std::optional<ValueSpan>> spans;
    // With the selected field in V and added fields in V, A and A, the first goes to the left axis
    // and the other two share one new axis at the right, in the colour of the first of them.
    for (const Series& series : added_) {
        const QColor colour = CompareFields::ColourOf(series.Slot);
        QCPAxis* axis = nullptr;
        if (!series.Unit.isEmpty() && series.Unit == selectedUnit) {
            axis = plot_.yAxis;
        } else if (!series.Unit.isEmpty() && axisOfUnit.count(series.Unit) > 0) {
            axis = axisOfUnit[series.Unit];
        } else {
            axis = plot_.axisRect()->addAxis(QCPAxis::atRight);
            axis->grid()->setVisible(false);  // the selected field's grid is enough
            PaintAxis(*axis, colour);
            axis->setLabel(series.Unit);
            axis->setNumberFormat(plot_.yAxis->numberFormat());
            axes_.push_back(axis);
            if (!series.Unit.isEmpty()) axisOfUnit[series.Unit] = axis;
        }
        QCPGraph* graph = plot_.addGraph(plot_.xAxis, axis);
        graph->setPen(QPen(colour, kLineWidth));
        graph->setAdaptiveSampling(true);
        graph->setName(series.Unit.isEmpty()
                           ? series.Name
                           : series.Name + QStringLiteral(" (") + series.Unit + QLatin1Char(')'));
        QVector<QCPGraphData> points(static_cast<qsizetype>(series.Values.size()));
        for (std::size_t i = 0; i < series.Values.size(); ++i) {
            const double value = series.Values[i];
            // Point i has key i + 1, its record number; an infinity becomes NaN, which leaves a
            // gap in the line.
            points[static_cast<qsizetype>(i)] = QCPGraphData(
                static_cast<double>(i + 1),
                std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN());
        }
        // The keys ascend already, so true spares the container a sort.
        graph->data()->set(points, true);
        graph->addToLegend(legend);
        graphs_.push_back(graph);
        if (const std::optional<ValueSpan> span = FiniteSpan(series.Values)) {
            std::optional<ValueSpan>& onAxis = spans[axis];
            onAxis = onAxis ? Union(*onAxis, *span) : *span;
        }
    }
    // Only the axes made here are ranged; one whose fields have no finite value shows 0 to 1.
    for (QCPAxis* axis : axes_) {
        const std::optional<ValueSpan>& span = spans[axis];
        axis->setRange(span ? AxisRangeFor(*span, false) : QCPRange(0, 1));
    }
}

QCPGraph* ComparePlots::GraphOf(int field) const {
    for (std::size_t i = 0; i < added_.size(); ++i) {
        // graphs_ has one entry for each series, in the same order.
        if (added_[i].Field == field) return graphs_[i];
    }
    return nullptr;
}

QCPAxis* ComparePlots::AxisOf(int field) const {
    const QCPGraph* graph = GraphOf(field);
    return graph ? graph->valueAxis() : nullptr;
}

std::optional<ValueSpan> ComparePlots::SpanOnSelectedAxis() const {
    std::optional<ValueSpan> span;
    for (std::size_t i = 0; i < added_.size(); ++i) {
        if (graphs_[i]->valueAxis() != plot_.yAxis) continue;
        if (const std::optional<ValueSpan> own = FiniteSpan(added_[i].Values)) {
            span = span ? Union(*span, *own) : *own;
        }
    }
    return span;
}

}  // namespace kelvra
