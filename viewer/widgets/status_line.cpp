#include "widgets/status_line.h"

#include <QFontMetrics>
#include <QPainter>

#include "look/window_style.h"
#include "widgets/line_edit_text_area.h"

namespace kelvra {
namespace {

const QString kEllipsis(QChar(0x2026));

// `path` shortened to at most `room` pixels by cutting its folders in the middle; its file name
// stays whole. Empty when not even "…" and the file name fit.
QString ShortenedPath(const QString& path, int room, const QFontMetrics& metrics) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = slash >= 0 ? path.mid(slash) : path;  // with its leading '/'
    const QString folders = slash >= 0 ? path.left(slash) : QString();
    const int folderRoom = room - metrics.horizontalAdvance(name);
    if (folderRoom < metrics.horizontalAdvance(kEllipsis)) return QString();
    QString shortFolders = metrics.elidedText(folders, Qt::ElideMiddle, folderRoom);
    if (shortFolders.isEmpty()) shortFolders = kEllipsis;
    return shortFolders + name;
}

bool IsPartOfNumber(QChar c) {
    return c.isDigit() || c == u'.';
}

// `text` shortened to at most `room` pixels by putting "…" in place of its middle, where no
// number is left cut: the part of a number the "…" cuts is dropped too ("100000 of 40000…"
// would read as a count that the message does not say).
QString ElidedKeepingNumbersWhole(const QString& text, int room, const QFontMetrics& metrics) {
    const QString elided = metrics.elidedText(text, Qt::ElideMiddle, room);
    const qsizetype mark = elided.indexOf(kEllipsis);
    if (mark < 0) return elided;
    QString head = elided.left(mark);
    QString tail = elided.mid(mark + 1);
    // The kept ends are the text's own first and last characters.
    if (!head.isEmpty() && IsPartOfNumber(head.back()) && IsPartOfNumber(text[head.size()])) {
        while (!head.isEmpty() && IsPartOfNumber(head.back())) head.chop(1);
    }
    const qsizetype tailStart = text.size() - tail.size();
    if (!tail.isEmpty() && IsPartOfNumber(tail.front()) && IsPartOfNumber(text[tailStart - 1])) {
        while (!tail.isEmpty() && IsPartOfNumber(tail.front())) tail.remove(0, 1);
    }
    return head + kEllipsis + tail;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("Text4"));
    setReadOnly(true);
    setFrame(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, kWindowColour);
    palette.setColor(QPalette::Text, kGreyText);
    setPalette(palette);
    connect(this, &QLineEdit::textChanged, this, &StatusLine::UpdateToolTip);
}

void StatusLine::Show(const QString& status) {
    Show(status, QString());
}

void StatusLine::Show(const QString& message, const QString& path) {
    path_ = path;
    setText(message);
    setCursorPosition(0);
    UpdateToolTip();
}

QString StatusLine::ShownText() const {
    const QString message = text();
    const QFontMetrics metrics(font());
    const int room = LineEditTextArea(*this).width();
    if (metrics.horizontalAdvance(message) <= room) return message;

    const qsizetype at = path_.isEmpty() ? -1 : message.indexOf(path_);
    if (at >= 0) {
        const QString before = message.left(at);
        const QString after = message.mid(at + path_.size());
        const int pathRoom =
            room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        const QString shortPath = ShortenedPath(path_, pathRoom, metrics);
        if (!shortPath.isEmpty()) return before + shortPath + after;
    }
    return ElidedKeepingNumbersWhole(message, room, metrics);
}

void StatusLine::UpdateToolTip() {
    const QString message = text();
    setToolTip(ShownText() == message ? QString() : message);
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    UpdateToolTip();
}

void StatusLine::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    // With the focus the whole message can be scrolled through and selected.
    if (shown == text() || hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(LineEditTextArea(*this), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace kelvra
