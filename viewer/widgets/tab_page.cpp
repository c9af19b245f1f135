#include "widgets/tab_page.h"

namespace kelvra {

TabPage::TabPage(QWidget* tabControl, QWidget* parent) : QWidget(parent), tabControl_(tabControl) {
    setAutoFillBackground(true);
}

void TabPage::Place(QWidget* child, const QRect& rectInTabControl) {
    child->setParent(this);
    placements_.push_back({child, rectInTabControl});
    ApplyPlacements();
}

void TabPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyPlacements();
}

void TabPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyPlacements();
}

void TabPage::ApplyPlacements() {
    // The page's own origin moves with the tab strip's height, which the style decides; the
    // layout's coordinates count from the tab control's corner.
    const QPoint origin =
        tabControl_->isAncestorOf(this) ? mapTo(tabControl_, QPoint(0, 0)) : QPoint(0, 0);
    for (const Placement& placement : placements_) {
        if (!placement.Child) continue;
        QRect rect = placement.Rect.translated(-origin);
        if (rect.top() < 0) rect.setTop(0);  // under the strip
        placement.Child->setGeometry(rect);
    }
}

}  // namespace kelvra
