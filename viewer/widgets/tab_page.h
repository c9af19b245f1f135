// A page of the tab control whose controls are placed in the tab control's own coordinates,
// as the window's layout gives them. Should the platform's tab strip be taller than the layout's,
// a control that would start under the strip starts right below it instead, shortened by as
// much, so that the strip never hides part of it. The page fills its background with its
// palette's window colour, so that it and its controls stand on the window's colour rather than
// on the tab control's pane.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

namespace kelvra {

class TabPage : public QWidget {
    Q_OBJECT
  public:
    // `tabControl` is the tab control that the page is (or will be) added to.
    TabPage(QWidget* tabControl, QWidget* parent = nullptr);

    // Makes `child` a child of this page and keeps it at `rectInTabControl`.
    void Place(QWidget* child, const QRect& rectInTabControl);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct Placement {
        QPointer<QWidget> Child;
        QRect Rect;
    };

    void ApplyPlacements();

    QWidget* tabControl_;
    std::vector<Placement> placements_;
};

}  // namespace kelvra
