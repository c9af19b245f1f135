// A read-only text box that never cuts its text silently. A text too wide for the box at the
// box's font is drawn in a smaller size of that font, one pixel at a time, down to
// kSmallestTextPixels; the box's tool tip then holds the text. A text that is too wide even
// then is drawn cut with a "…" at its end, and the tool tip holds it whole. The text itself
// (text()) is never changed, so it can be selected, copied and read back whole; while the box
// has the focus, it shows the text as any text box does, to be scrolled through and selected.
//
// A box may also carry an accent, which draws attention to its text without changing the box's
// size or the text: a text colour, a fill inside the frame, a frame line; and a note, which
// leads its tool tip.
#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QString>

namespace kelvra {

// What an accent changes; an invalid colour changes nothing of its part.
struct TextAccent {
    QColor Text;   // the text's colour
    QColor Fill;   // the box's inside, within its frame
    QColor Frame;  // a line two pixels wide just inside the box's edge
    Qt::PenStyle FrameStyle = Qt::SolidLine;

    bool operator==(const TextAccent&) const = default;
};

class FitTextBox : public QLineEdit {
    Q_OBJECT
  public:
    // `font` is the size a text is drawn in when it fits.
    explicit FitTextBox(const QFont& font, QWidget* parent = nullptr);

    // True when the text, in the font it is drawn in now, fits the box whole.
    bool ShowsTextWhole() const;
    // What the box shows while it hasn't the focus: the text, or its cut form ending in "…".
    QString ShownText() const;

    // Draws the box with `accent` from now on (a default TextAccent for none).
    void SetAccent(const TextAccent& accent);
    const TextAccent& Accent() const { return accent_; }
    // A text that leads the tool tip, above the box's text when that is shown shrunk or cut;
    // empty for none.
    void SetNote(const QString& note);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Picks the largest size from the full size down to the floor in which the text fits.
    void FitText();
    void UpdateToolTip();
    void PaintAccentFrame(QPainter& painter) const;

    QFont fullSizeFont_;
    TextAccent accent_;
    QString note_;
    bool shrunkOrCut_ = false;
};

}  // namespace kelvra
