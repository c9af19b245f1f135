/*
 * Paints limit marks, either into a pixmap or as a small overlay on a radio button. PaintLevelMark
 * holds the shapes for both uses. LevelBadge keeps the current level, and an event filter on its
 * button moves it when the button's size or font changes. While the level is Inside the badge is
 * hidden and its position is not kept up, so SetLevel places it anew before showing it.
 */
#include "limits/level_badge.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "look/window_style.h"

namespace kelvra {
namespace {

constexpr int kBadgePixels = 10;
constexpr int kGapAfterCaption = 3;

}  // namespace

void PaintLevelMark(QPainter& painter, const QRectF& box, LimitLevel level) {
    if (level == LimitLevel::Inside) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide straddles its path, so half a pixel is taken off each side: a box from
    // 0 to 10 gives a path from 0.5 to 9.5, and the outline ends exactly at the box.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (level == LimitLevel::Caution) {
        QPainterPath triangle;
        triangle.moveTo(inner.center().x(), inner.top());
        triangle.lineTo(inner.right(), inner.bottom());
        triangle.lineTo(inner.left(), inner.bottom());
        triangle.closeSubpath();
        painter.setPen(QPen(kCautionText, 1));
        painter.setBrush(kCautionColour);
        painter.drawPath(triangle);
    } else {
        painter.setPen(QPen(kAlarmColour.darker(150), 1));
        painter.setBrush(kAlarmColour);
        painter.drawEllipse(inner);
    }
    painter.restore();
}

QPixmap LevelMarkPixmap(LimitLevel level, int pixels) {
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's content is undefined until filled; transparency lets the row's background
    // show around the mark.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // One pixel stays free on each side, so a 12 pixel picture holds a mark of 10.
    PaintLevelMark(painter, QRectF(1, 1, pixels - 2, pixels - 2), level);
    return pixmap;
}

// The button is the badge's parent: it owns the badge, and positions are relative to it. Mouse
// events pass through, so a click on the mark still selects the option.
LevelBadge::LevelBadge(QRadioButton* option) : QWidget(option), option_(option) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kBadgePixels, kBadgePixels);
    hide();
    option_->installEventFilter(this);
}

void LevelBadge::SetLevel(LimitLevel level) {
    if (level == level_) return;
    level_ = level;
    if (level_ == LimitLevel::Inside) {
        hide();
        return;
    }
    Place();
    show();
    // Going from caution to alarm leaves the badge visible, and show alone would not repaint it.
    update();
}

void LevelBadge::Place() {
    QStyleOptionButton option;
    option.initFrom(option_);
    option.text = option_->text();
    const QRect contents =
        option_->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, option_);
    const int captionEnd =
        contents.left() + option_->fontMetrics().horizontalAdvance(option_->text());
    // If the caption ends at 65 in a button 70 wide, 68 would cut the mark off, so it goes to 60
    // and covers the caption's end. The max below keeps it from starting left of a button narrower
    // than the mark.
    const int left = std::min(captionEnd + kGapAfterCaption, option_->width() - kBadgePixels);
    move(std::max(left, 0), (option_->height() - kBadgePixels) / 2);
}

void LevelBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintLevelMark(painter, QRectF(rect()), level_);
}

bool LevelBadge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == option_ && level_ != LimitLevel::Inside &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        Place();
    }
    // The event is watched, not consumed: the base class returns false and the button still
    // handles it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvra
