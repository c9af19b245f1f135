// The status line Text4: a borderless, read-only line of grey text on the window's background,
// where commands say what they wrote or loaded.
//
// The line shows its whole message. When a message is too long for the line, the line shows it
// shortened and its tool tip holds it whole; text() always returns the whole message, so it can
// be selected, copied and read back, and the line shows it unshortened while it has the focus.
#pragma once

#include <QLineEdit>
#include <QString>

namespace kelvra {

class StatusLine : public QLineEdit {
    Q_OBJECT
  public:
    explicit StatusLine(QWidget* parent = nullptr);

    // Replaces the message with `status`, a plain text. Too long for the line, it is shortened
    // in its middle with "…", keeping its start and its end.
    void Show(const QString& status);

    // Replaces the message with `message`, which holds the file path `path` (for example
    // "<path>: 1000 of 1453 rows kept" or "<path> holds no rows of the EPS table"). Too long
    // for the line, only the path is shortened, in its middle with "…": the path's start, its
    // file name and the rest of the message stay whole. Should even the file name and the rest
    // not fit, the message is shortened in its middle as a plain text. A `path` that is empty
    // or not part of `message` makes this the same as Show(message).
    void Show(const QString& message, const QString& path);

    // What the line shows when it hasn't the focus: the message, or its shortened form.
    QString ShownText() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void UpdateToolTip();

    QString path_;  // the path part of the message, if Show was given one
};

}  // namespace kelvra
