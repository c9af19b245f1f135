// The window's way for the keyboard. Tab and Shift+Tab walk a fixed list of controls as the eye
// reads the window, passing over controls that can't be seen (the option buttons of the pages
// behind the shown one) or are disabled. The field options take part one by one: Qt's own rule
// for a group of option buttons (one Tab stop, at whichever button had the focus last, even on
// a page behind) would leave the options of the shown page out of reach. The arrow keys step
// between the options of the shown page in the same order: Left and Up back, Right and Down on.
// Controls off the list that take the focus by a click (the value boxes) stand right after a
// control of the list: Tab goes on from there, Shift+Tab goes back to it.
#pragma once

#include <QObject>
#include <utility>
#include <vector>

class QWidget;

namespace kelvra {

class KeyboardOrder : public QObject {
    Q_OBJECT
  public:
    // `chain`: the controls in Tab order (a drop-down with a text field stands for its field as
    // well). `options`: those of them that are field options, which the arrow keys step
    // through. The controls must outlive the order, or at least its use.
    // `companions`: pairs of a control off the list and the control of the list it stands
    // right after.
    using Companion = std::pair<QWidget*, QWidget*>;
    KeyboardOrder(std::vector<QWidget*> chain, std::vector<QWidget*> options,
                  std::vector<Companion> companions, QObject* parent = nullptr);

    // The control that Tab (`forward`) or Shift+Tab leads to from `from`, or nullptr when
    // `from` is not on the list or nothing else on it can take the focus.
    QWidget* Next(const QWidget* from, bool forward) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int IndexOf(const QObject* widget) const;
    static bool CanTakeFocus(const QWidget* widget);
    QWidget* NextOption(const QWidget* from, bool forward) const;

    std::vector<QWidget*> chain_;
    std::vector<QWidget*> options_;
    std::vector<Companion> companions_;
};

}  // namespace kelvra
