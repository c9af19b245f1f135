#include "window_icon.h"

#include <QPainter>
#include <QPixmap>

namespace kelvra {

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(QPen(QColor(40, 40, 60), 1));
        // Solar wings on either side of the body, joined by a strut.
        painter.drawLine(QPointF(4, 16), QPointF(28, 16));
        painter.setBrush(QColor(40, 80, 170));
        painter.drawRect(QRectF(1, 10, 9, 12));
        painter.drawRect(QRectF(22, 10, 9, 12));
        painter.setBrush(QColor(210, 170, 60));
        painter.drawRect(QRectF(11, 9, 10, 14));
        painter.drawLine(QPointF(16, 9), QPointF(16, 3));
        painter.drawEllipse(QPointF(16, 3), 2, 2);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace kelvra
