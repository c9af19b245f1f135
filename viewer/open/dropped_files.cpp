/*
 * Turns the URLs of a drop into local paths, keeping bytes that are not UTF-8, and leaves out
 * folders.
 */
#include "open/dropped_files.h"

#include <sys/stat.h>

#include <QMimeData>
#include <QUrl>

#include "platform/native_path.h"

namespace kelvra {

QStringList DroppedFilePaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = PathFromFileUrl(url);
        if (path.isEmpty()) continue;
        struct stat status {};
        // A path whose stat fails stays in the list; only a confirmed folder is skipped.
        if (::stat(PathToNative(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            continue;
        }
        paths << path;
    }
    return paths;
}

}  // namespace kelvra
