// Files dropped onto the main window open as if chosen in the file-open dialog, whatever
// control lies under the pointer: the text boxes would otherwise take a drop for text. A drop
// that brings no local file, or comes while an open is loading its files, is refused.
#pragma once

#include <QObject>

class QMimeData;
class QWidget;

namespace kelvra {

class OpenCommand;

class FileDropOpener : public QObject {
    Q_OBJECT
  public:
    // Takes the drops of `window`, whose children (all made by now) take none. Both must
    // outlive the opener.
    FileDropOpener(QWidget& window, OpenCommand& opener);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool TakesDrop(const QMimeData* data) const;

    QWidget& window_;
    OpenCommand& opener_;
};

}  // namespace kelvra
