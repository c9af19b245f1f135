/*
 * Turns keys into record moves on a horizontal scroll bar and frames it while it has the focus.
 * The focus handlers only ask for a repaint; paintEvent then reads hasFocus() to decide on the
 * frame.
 */
#include "widgets/navigator_scroll_bar.h"

#include <QKeyEvent>
#include <QPainter>

namespace kelvra {

NavigatorScrollBar::NavigatorScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    // Without this, dragging the thumb would emit valueChanged at the positions it passes.
    setTracking(false);
    setRange(1, 1);
    setValue(1);
    setSingleStep(1);
    setPageStep(1);  // a click in the track moves one record, like an arrow
    setFocusPolicy(Qt::StrongFocus);
}

void NavigatorScrollBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            triggerAction(SliderSingleStepSub);
            break;
        case Qt::Key_Right:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            // setValue keeps to the range: from record 4 this lands on 1, not -6. The page step
            // can't serve here, as it is 1.
            setValue(value() - kKeyboardPageStep);
            break;
        case Qt::Key_PageDown:
            setValue(value() + kKeyboardPageStep);
            break;
        case Qt::Key_Home:
            triggerAction(SliderToMinimum);
            break;
        case Qt::Key_End:
            triggerAction(SliderToMaximum);
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace kelvra

namespace kelvra {

void NavigatorScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    // Not every style marks a focused scroll bar; this one always is.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height: in a bar 100 wide
    // the frame runs from x = 1 to 98.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void NavigatorScrollBar::focusInEvent(QFocusEvent* event) {
    QScrollBar::focusInEvent(event);
    update();
}

void NavigatorScrollBar::focusOutEvent(QFocusEvent* event) {
    QScrollBar::focusOutEvent(event);
    update();
}

}  // namespace kelvra
