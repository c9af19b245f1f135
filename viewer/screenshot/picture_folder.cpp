/*
 * Picks the prefix for saved pictures by trying the settings, the program's folder and the user's
 * picture folder in turn, asking the platform only when the settings give no path.
 */
#include "screenshot/picture_folder.h"

#include <QFile>

#include "platform/native_path.h"
#include "platform/viewer_platform.h"

namespace kelvra {
namespace {

QString AsFolderPrefix(QString folder) {
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

}  // namespace

PictureFolder ChoosePictureFolder(const StartupSettings& settings, const QString& programFolder,
                                  ViewerPlatform& platform) {
    if (settings.ImagePathSet) {
        // No "/" is added: "/tmp/run_" stays a prefix for file names.
        return {PathFromNative(QByteArray::fromStdString(settings.ImagePath)), false};
    }
    if (platform.CanWriteIn(programFolder)) return {AsFolderPrefix(programFolder), false};
    const QString pictures = platform.UserPicturesFolder();
    if (pictures.isEmpty()) return {AsFolderPrefix(programFolder), false};
    return {AsFolderPrefix(pictures), true};
}

}  // namespace kelvra
