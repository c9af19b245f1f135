// The files a drop onto the window brings.
#pragma once

#include <QStringList>

class QMimeData;

namespace kelvra {

// The full paths of the local files that `data` names, in the order given; folders, remote
// addresses and texts are passed over. Empty for none.
QStringList DroppedFilePaths(const QMimeData* data);

}  // namespace kelvra
