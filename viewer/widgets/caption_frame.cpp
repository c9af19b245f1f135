#include "widgets/caption_frame.h"

#include <qdrawutil.h>
#include <QPainter>

namespace kelvra {

namespace {
constexpr int kCaptionIndent = 8;
constexpr int kCaptionPadding = 2;
}  // namespace

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

void CaptionFrame::SetCaptionBand(int pixels) {
    captionBand_ = pixels;
    update();
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());

    // The border runs through the middle of the caption's band. The style's own group box frame
    // is not used: it moves the border down below a caption and fills the inside.
    qDrawShadeRect(&painter, rect().adjusted(0, captionBand_ / 2, 0, 0), palette(),
                   /*sunken=*/true, /*lineWidth=*/1, /*midLineWidth=*/0);

    if (title().isEmpty()) return;
    const QRect captionRect(kCaptionIndent, 0,
                            metrics.horizontalAdvance(title()) + 2 * kCaptionPadding, captionBand_);
    painter.fillRect(captionRect, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    // Descenders end at the band's lower edge; fonts with a tall ascent would push them below.
    const int baseline = captionBand_ - metrics.descent();
    painter.drawText(QPoint(kCaptionIndent + kCaptionPadding, baseline), title());
}

}  // namespace kelvra
