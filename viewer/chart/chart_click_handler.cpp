/*
 * Pairs a left press with its release and reports a record only when the release is near the
 * press, inside the axis rectangle and over a found point.
 */
#include "chart/chart_click_handler.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QMouseEvent>

namespace kelvra {

// The plot becomes the QObject parent and deletes the handler.
ChartClickHandler::ChartClickHandler(QCustomPlot& plot, PointFinder pointAt)
    : QObject(&plot), plot_(plot), pointAt_(std::move(pointAt)) {
    connect(&plot_, &QCustomPlot::mousePress, this, &ChartClickHandler::OnPress);
    connect(&plot_, &QCustomPlot::mouseRelease, this, &ChartClickHandler::OnRelease);
}

void ChartClickHandler::OnPress(QMouseEvent* event) {
    // Pressing another button in between resets this, so the left release then names nothing.
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
}

void ChartClickHandler::OnRelease(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    const QPoint at = event->position().toPoint();
    if ((at - pressedAt_).manhattanLength() > QApplication::startDragDistance()) return;
    if (!plot_.axisRect()->rect().contains(at)) return;
    const int record = pointAt_ ? pointAt_(at) : 0;
    if (record > 0) emit RecordClicked(record);
}

}  // namespace kelvra
