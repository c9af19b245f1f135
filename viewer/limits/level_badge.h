// The mark of a limit level: a light amber triangle for caution, a dark red disc for alarm.
// The two differ in shape and in lightness, so that they stay apart in greyscale.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "kelvra/limits.h"

class QPainter;
class QRadioButton;

namespace kelvra {

// Draws the mark of `level` into `box` (nothing for Inside).
void PaintLevelMark(QPainter& painter, const QRectF& box, LimitLevel level);
// The mark of `level` as a picture of `pixels` square, for lists.
QPixmap LevelMarkPixmap(LimitLevel level, int pixels);

// The mark beside a field's name: a small child of the field's option button, drawn right
// after its caption (or at its right end, should the caption fill it), hidden for Inside.
class LevelBadge : public QWidget {
    Q_OBJECT
  public:
    explicit LevelBadge(QRadioButton* option);

    void SetLevel(LimitLevel level);
    LimitLevel Level() const { return level_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place();

    QRadioButton* option_;
    LimitLevel level_ = LimitLevel::Inside;
};

}  // namespace kelvra
