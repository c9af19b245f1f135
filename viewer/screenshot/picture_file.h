// Writing a picture file the way the exports are written: into a new file beside the target,
// which is then renamed over it.
#pragma once

#include <QImage>
#include <QString>

namespace kelvra {

// Writes `image` to `path` in `format` ("bmp", "png"). The bytes go to a new file in the same
// folder, renamed over `path` only once all of them are written: a symlink at `path` is
// replaced by the new file (its target stays untouched), and on any failure the file that was
// at `path` stays as it was. Returns the empty text on success, else the reason
// ("No space left on device", "Permission denied", ...).
QString WritePictureFile(const QString& path, const QImage& image, const char* format);

}  // namespace kelvra
