#include "widgets/fit_text_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "look/window_fonts.h"
#include "widgets/line_edit_text_area.h"

namespace kelvra {

FitTextBox::FitTextBox(const QFont& font, QWidget* parent)
    : QLineEdit(parent), fullSizeFont_(font) {
    setReadOnly(true);
    setFont(font);
    connect(this, &QLineEdit::textChanged, this, &FitTextBox::FitText);
}

bool FitTextBox::ShowsTextWhole() const {
    return QFontMetrics(font()).horizontalAdvance(text()) <= LineEditTextArea(*this).width();
}

QString FitTextBox::ShownText() const {
    // elidedText() cuts a text that is exactly as wide as the room; ask it only for one that is
    // wider.
    if (ShowsTextWhole()) return text();
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, LineEditTextArea(*this).width());
}

void FitTextBox::FitText() {
    const int room = LineEditTextArea(*this).width();
    const int fullSize = fullSizeFont_.pixelSize();
    QFont fitting = fullSizeFont_;
    for (int pixels = fullSize; pixels >= std::min(kSmallestTextPixels, fullSize); --pixels) {
        fitting.setPixelSize(pixels);
        if (QFontMetrics(fitting).horizontalAdvance(text()) <= room) break;
    }
    if (fitting != font()) setFont(fitting);
    shrunkOrCut_ = fitting.pixelSize() < fullSize || !ShowsTextWhole();
    UpdateToolTip();
}

void FitTextBox::SetAccent(const TextAccent& accent) {
    if (accent == accent_) return;
    accent_ = accent;
    update();
}

void FitTextBox::SetNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    UpdateToolTip();
}

void FitTextBox::UpdateToolTip() {
    QStringList lines;
    if (!note_.isEmpty()) lines << note_;
    if (shrunkOrCut_) lines << text();
    setToolTip(lines.join('\n'));
}

void FitTextBox::PaintAccentFrame(QPainter& painter) const {
    if (!accent_.Frame.isValid()) return;
    QPen pen(accent_.Frame, 2, accent_.FrameStyle, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A two-pixel line centred one pixel inside the edge covers the edge's two pixels.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void FitTextBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    FitText();
}

void FitTextBox::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        PaintAccentFrame(painter);
        return;
    }
    // Drawn here rather than by QLineEdit, which keeps room for the cursor and for the font's
    // widest overhanging glyph and would scroll a text that fits the box.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    if (accent_.Fill.isValid()) painter.fillRect(rect().adjusted(1, 1, -1, -1), accent_.Fill);
    PaintAccentFrame(painter);
    painter.setFont(font());
    painter.setPen(accent_.Text.isValid() ? accent_.Text : palette().color(QPalette::Text));
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(LineEditTextArea(*this), horizontal | Qt::AlignVCenter, ShownText());
}

}  // namespace kelvra
