/*
 * Provides the dialog's filters, measures a choice against the reply's capacity and sorts it for
 * loading.
 */
#include "open/file_choice.h"

#include <QFileInfo>
#include <algorithm>

namespace kelvra {

QStringList OpenDialogFilters() {
    return {QStringLiteral("SQL Files (*.sql *.sql.gz *.sql.xz *.sql.zst *.sql.bz2 *.sql.lz4)"),
            QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")};
}

qsizetype DialogReplyLength(const QStringList& paths) {
    if (paths.isEmpty()) return 0;
    // The capacity is inclusive: a single path of 2047 characters makes 2048 and still fits.
    if (paths.size() == 1) return paths.front().size() + 1;
    const QString folder = QFileInfo(paths.front()).absolutePath();
    qsizetype length = folder.size() + 1;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        length += (file.absolutePath() == folder ? file.fileName().size() : path.size()) + 1;
    }
    // For /d/a.sql and /d/b.sql: folder 2 + 1, names 5 + 1 each, final NUL 1, so 16.
    return length + 1;
}

bool FitsDialogReply(const QStringList& paths) {
    return DialogReplyLength(paths) <= kDialogReplyCapacity;
}

QStringList LoadingOrder(QStringList paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return paths;
}

}  // namespace kelvra
