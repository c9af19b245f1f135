// A read-only text box that never cuts its text silently. A text too wide for the box at the
// box's font is drawn in a smaller size of that font, one pixel at a time, down to
// kSmallestTextPixels; the box's tool tip then holds the text. A text that is too wide even
// then is drawn cut with a "…" at its end, and the tool tip holds it whole. The text itself
// (text()) is never changed, so it can be selected, copied and read back whole; while the box
// has the focus, it shows the text as any text box does, to be scrolled through and selected.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>

namespace kelvra {

class FitTextBox : public QLineEdit {
    Q_OBJECT
  public:
    // `font` is the size a text is drawn in when it fits.
    explicit FitTextBox(const QFont& font, QWidget* parent = nullptr);

    // True when the text, in the font it is drawn in now, fits the box whole.
    bool ShowsTextWhole() const;
    // What the box shows while it hasn't the focus: the text, or its cut form ending in "…".
    QString ShownText() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Picks the largest size from the full size down to the floor in which the text fits.
    void FitText();

    QFont fullSizeFont_;
};

}  // namespace kelvra
