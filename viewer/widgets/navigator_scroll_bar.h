// The record navigator's scroll bar: its change (valueChanged) comes only from a completed move
// (arrow, click in the track, thumb released, keyboard), never while the thumb is dragged.
// While it has the keyboard focus it shows a focus mark: a frame in the highlight colour along its
// edge.
#pragma once

#include <QScrollBar>

namespace kelvra {

class NavigatorScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    // Records skipped by PageUp and PageDown.
    static constexpr int kKeyboardPageStep = 10;

    explicit NavigatorScrollBar(QWidget* parent = nullptr);

  protected:
    // Left/Right step one record, PageUp/PageDown ten, Home/End go to the first and the last.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kelvra
