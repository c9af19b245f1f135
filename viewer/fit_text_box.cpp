/*
 * Shows text in a read-only line edit at the largest pixel size that fits, starting from the
 * constructor's font and going down. A change of text or of size leads to FitText, which sets the
 * font and the tool tip. When even the smallest size is too wide, paintEvent lays an ellipsis over
 * the right end.
 */
#include "fit_text_box.h"

#include <QFontMetrics>
#include <QPainter>

#include "line_edit_text_area.h"
#include "window_fonts.h"

namespace kelvra {
namespace {

const QString kEllipsis(QChar(0x2026));

}  // namespace

FitTextBox::FitTextBox(const QFont& font, QWidget* parent)
    : QLineEdit(parent), fullSizeFont_(font) {
    setReadOnly(true);
    setFont(font);
    connect(this, &QLineEdit::textChanged, this, &FitTextBox::FitText);
}

bool FitTextBox::ShowsTextWhole() const {
    return QFontMetrics(font()).horizontalAdvance(text()) <= LineEditTextArea(*this).width();
}

void FitTextBox::FitText() {
    const int room = LineEditTextArea(*this).width();
    const int fullSize = fullSizeFont_.pixelSize();
    QFont fitting = fullSizeFont_;
    // Starts from the full size each time, so shorter text grows back; if no size fits, the
    // smallest one stays set.
    for (int pixels = fullSize; pixels >= std::min(kSmallestTextPixels, fullSize); --pixels) {
        fitting.setPixelSize(pixels);
        if (QFontMetrics(fitting).horizontalAdvance(text()) <= room) break;
    }
    if (fitting != font()) setFont(fitting);
    const bool shrunkOrCut = fitting.pixelSize() < fullSize || !ShowsTextWhole();
    setToolTip(shrunkOrCut ? text() : QString());
}

void FitTextBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    FitText();
}

void FitTextBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (ShowsTextWhole() || hasFocus()) return;
    // Cut even at the smallest size: say so where the text breaks off.
    const QRect area = LineEditTextArea(*this);
    const QFontMetrics metrics(font());
    const int markWidth = metrics.horizontalAdvance(kEllipsis) + 1;
    // QRect::right() is the last pixel inside, hence the + 1: with right() at 99 and a mark 10
    // wide, it covers 90 to 99.
    const QRect mark(area.right() - markWidth + 1, area.top(), markWidth, area.height());
    QPainter painter(this);
    painter.fillRect(mark, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(mark, Qt::AlignRight | Qt::AlignVCenter, kEllipsis);
}

}  // namespace kelvra
