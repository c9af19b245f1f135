/*
 * Picks the local file paths out of dropped data, in the order of its URLs; folders and remote
 * URLs are skipped, and null data gives an empty list.
 */
#include "dropped_files.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kelvra {

QStringList DroppedFilePaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) continue;
        paths << path;
    }
    return paths;
}

}  // namespace kelvra
