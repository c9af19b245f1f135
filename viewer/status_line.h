// The status line Text4: a borderless, read-only line of grey text on the window's background,
// where commands say what they wrote or loaded.
#pragma once

#include <QLineEdit>

namespace kelvra {

class StatusLine : public QLineEdit {
    Q_OBJECT
  public:
    explicit StatusLine(QWidget* parent = nullptr);

    // Replaces the text; a long path shows its start.
    void Show(const QString& status);
};

}  // namespace kelvra
