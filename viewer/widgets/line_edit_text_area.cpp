/*
 * Asks the box's own style where the contents of a line edit go, through a style option filled in
 * from the box's present state, then takes the text margins and Qt's fixed margin off that
 * rectangle.
 */
#include "widgets/line_edit_text_area.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kelvra {
namespace {

// QLineEdit keeps this many pixels free left and right of its text (QLineEditPrivate).
constexpr int kQtHorizontalMargin = 2;

}  // namespace

QRect LineEditTextArea(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box.isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    QRect area = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    area = area.marginsRemoved(box.textMargins());
    // A contents rectangle 200 pixels wide, without text margins, leaves 196.
    return area.adjusted(kQtHorizontalMargin, 0, -kQtHorizontalMargin, 0);
}

}  // namespace kelvra
