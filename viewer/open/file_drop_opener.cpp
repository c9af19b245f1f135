/*
 * Filters the window's drag and drop events and passes the dropped paths to the open command. The
 * same test, TakesDrop, decides on the drag and again on the drop, because an open may have
 * started in between.
 */
#include "open/file_drop_opener.h"

#include <QDropEvent>
#include <QTimer>
#include <QWidget>

#include "open/dropped_files.h"
#include "open/open_command.h"

namespace kelvra {

FileDropOpener::FileDropOpener(QWidget& window, OpenCommand& opener)
    : QObject(&window), window_(window), opener_(opener) {
    window_.setAcceptDrops(true);
    // Qt offers a drag to the nearest ancestor that accepts drops, so once the children decline,
    // the window receives it.
    for (QWidget* child : window_.findChildren<QWidget*>()) child->setAcceptDrops(false);
    window_.installEventFilter(this);
}

bool FileDropOpener::TakesDrop(const QMimeData* data) const {
    return !opener_.IsRunning() && !DroppedFilePaths(data).isEmpty();
}

bool FileDropOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (TakesDrop(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // Returning true also for a refused drag keeps the window's own handlers from seeing
            // it.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!TakesDrop(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            // Copied out now, because the mime data is only valid while the drop is being handled.
            const QStringList paths = DroppedFilePaths(drop->mimeData());
            drop->acceptProposedAction();
            // The drop finishes first, so that the program the files came from is not kept
            // waiting while they load.
            QTimer::singleShot(0, this, [this, paths] { opener_.OpenFiles(paths); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace kelvra
