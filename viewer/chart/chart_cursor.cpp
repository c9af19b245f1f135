#include "chart/chart_cursor.h"

#include <qcustomplot.h>

namespace kelvra {
namespace {

const QString kLayerName = QStringLiteral("cursor");

}  // namespace

// Dark orange: stands out against the blue series on white, and is not the series' colour.
const QColor ChartCursor::kColour(230, 110, 0);

ChartCursor::ChartCursor(QCustomPlot& plot) : plot_(plot) {
    plot_.addLayer(kLayerName, plot_.layer(QStringLiteral("main")), QCustomPlot::limAbove);
    layer_ = plot_.layer(kLayerName);
    layer_->setMode(QCPLayer::lmBuffered);
    line_ = new QCPItemStraightLine(&plot_);
    line_->setLayer(layer_);
    line_->setPen(QPen(kColour, 1));
    line_->setSelectable(false);
    line_->setClipToAxisRect(true);
    for (QCPItemPosition* point : {line_->point1, line_->point2}) {
        point->setType(QCPItemPosition::ptPlotCoords);
    }
    line_->setVisible(false);
}

void ChartCursor::Mark(int record, int pointCount) {
    const bool shown = record >= 1 && record <= pointCount;
    if (!shown) record = 0;
    if (record == record_ && shown == line_->visible()) return;
    record_ = record;
    line_->setVisible(shown);
    if (shown) {
        // Two points on the same key: a vertical line across the whole plot.
        line_->point1->setCoords(record, 0);
        line_->point2->setCoords(record, 1);
    }
    layer_->replot();
}

bool ChartCursor::IsShown() const {
    return line_->visible();
}

}  // namespace kelvra
