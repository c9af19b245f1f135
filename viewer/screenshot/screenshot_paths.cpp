#include "screenshot/screenshot_paths.h"

namespace kelvra {
namespace {

constexpr QLatin1String kPictureSuffix(".bmp");
constexpr QLatin1String kPngSuffix(".png");

}  // namespace

QString PicturePath(const QString& imagePath, const QString& inputPath) {
    const QString name = inputPath.mid(inputPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString baseName = dot < 0 ? name : name.left(dot);
    return imagePath + baseName + kPictureSuffix;
}

QString PngPath(const QString& picturePath) {
    if (!picturePath.endsWith(kPictureSuffix)) return picturePath + kPngSuffix;
    return picturePath.left(picturePath.size() - kPictureSuffix.size()) + kPngSuffix;
}

QStringList ConverterArguments(const QString& picturePath) {
    return {QStringLiteral("-out"),
            QStringLiteral("png"),
            QStringLiteral("-transpcolor"),
            QStringLiteral("240"),
            QStringLiteral("240"),
            QStringLiteral("240"),
            QStringLiteral("-colors"),
            QStringLiteral("256"),
            QStringLiteral("-quiet"),
            QStringLiteral("-D"),
            picturePath};
}

}  // namespace kelvra
