// The names a screenshot uses: the picture file, its PNG copy and the converter's arguments.
#pragma once

#include <QString>
#include <QStringList>

namespace kelvra {

// The outside converter that makes the PNG copy of a picture, found through PATH.
inline constexpr char kConverterProgram[] = "nconvert";

// `imagePath` (a prefix, joined without adding a separator) + the base name of `inputPath` +
// ".bmp". The base name is the part after the last "/" and before the last "." of that part;
// a name without "." is taken whole. The caller rejects an empty input path beforehand.
QString PicturePath(const QString& imagePath, const QString& inputPath);

// The PNG copy's path: a trailing ".bmp" replaced by ".png" (the letters "bmp" elsewhere in
// the path stay). A path without a trailing ".bmp" gets ".png" appended, so the copy never
// names the picture itself.
QString PngPath(const QString& picturePath);

// The converter's arguments for `picturePath`, to be started directly (no shell), the path
// one argument whatever blanks or shell characters it holds. The colour 240 240 240 is the
// main window's background, made transparent in the copy.
QStringList ConverterArguments(const QString& picturePath);

}  // namespace kelvra
