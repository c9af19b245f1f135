#include "chart/span_selector.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace kelvra {
namespace {

// A see-through grey: it darkens what lies under it, on white and in greyscale alike.
const QColor kShadeColour(40, 40, 60, 50);

}  // namespace

SpanSelector::SpanSelector(QCustomPlot& plot, PointCount pointCount)
    : QObject(&plot), plot_(plot), pointCount_(std::move(pointCount)) {
    shade_ = new QCPItemRect(&plot_);
    // Over the selected field's series, which a dense bar chart turns into one area, and
    // under the lines of compared fields, the limits and the cursor.
    shade_->setLayer(QStringLiteral("main"));
    shade_->setPen(QPen(kShadeColour.darker(150), 1));
    shade_->setBrush(kShadeColour);
    shade_->setSelectable(false);
    shade_->setClipToAxisRect(true);
    for (QCPItemPosition* corner : {shade_->topLeft, shade_->bottomRight}) {
        corner->setTypeX(QCPItemPosition::ptPlotCoords);
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    shade_->setVisible(false);

    connect(&plot_, &QCustomPlot::mousePress, this, &SpanSelector::OnPress);
    connect(&plot_, &QCustomPlot::mouseMove, this, &SpanSelector::OnMove);
    connect(&plot_, &QCustomPlot::mouseRelease, this, &SpanSelector::OnRelease);
    connect(&plot_, &QCustomPlot::mouseDoubleClick, this, [this] { Clear(); });
    // A click on the plot gives it the focus, so that Escape reaches it.
    if (plot_.focusPolicy() == Qt::NoFocus) plot_.setFocusPolicy(Qt::ClickFocus);
    plot_.installEventFilter(this);
}

int SpanSelector::RecordAt(const QPoint& pos) const {
    const int count = pointCount_ ? pointCount_() : 0;
    if (count <= 0) return 0;
    const double key = plot_.xAxis->pixelToCoord(pos.x());
    if (!std::isfinite(key)) return 0;
    return static_cast<int>(std::clamp<double>(std::round(key), 1, count));
}

void SpanSelector::OnPress(QMouseEvent* event) {
    dragging_ = event->button() == Qt::LeftButton &&
                event->modifiers().testFlag(Qt::ShiftModifier) &&
                plot_.axisRect()->rect().contains(event->position().toPoint()) &&
                (pointCount_ ? pointCount_() : 0) > 0;
    if (!dragging_) return;
    pressedAt_ = event->position().toPoint();
    // The drag selects rather than pans; the axis rect reads this as the press goes on to it.
    plot_.setInteraction(QCP::iRangeDrag, false);
}

void SpanSelector::OnMove(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint at = event->position().toPoint();
    if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    Select(RecordAt(pressedAt_), RecordAt(at));
}

void SpanSelector::OnRelease(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    plot_.setInteraction(QCP::iRangeDrag, true);
    const QPoint at = event->position().toPoint();
    if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    Select(RecordAt(pressedAt_), RecordAt(at));
}

void SpanSelector::Select(int first, int last) {
    const int count = pointCount_ ? pointCount_() : 0;
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, count);
    if (first > last) {
        Clear();
        return;
    }
    if (first == first_ && last == last_) return;
    first_ = first;
    last_ = last;
    Shade();
    emit SpanChanged();
}

void SpanSelector::Clear() {
    if (!HasSpan()) return;
    first_ = 0;
    last_ = 0;
    Shade();
    emit SpanChanged();
}

void SpanSelector::Shade() {
    shade_->setVisible(HasSpan());
    if (HasSpan()) {
        shade_->topLeft->setCoords(first_ - 0.5, 0);
        shade_->bottomRight->setCoords(last_ + 0.5, 1);
    }
    plot_.replot();
}

bool SpanSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &plot_ && event->type() == QEvent::KeyPress && HasSpan() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvra
