// Where the "S" button saves its pictures when the settings file names no folder.
#pragma once

#include <QString>

#include "kelvra/startup_settings.h"

namespace kelvra {

class ViewerPlatform;

// The picture folder of a running viewer.
struct PictureFolder {
    // ImagePath: the prefix to which a picture's name is joined; a folder when it ends in "/".
    QString Prefix;
    // True for the user's picture folder, which the first picture creates when it is missing.
    bool CreateWhenMissing = false;
};

// Chooses the picture folder at start-up, the first that applies:
// 1. the settings file's IMAGE_PATH (`settings.ImagePathSet`), as written;
// 2. `programFolder` followed by "/", when the user may create files there (a build tree or a
//    private copy of the program);
// 3. the user's picture folder (`platform.UserPicturesFolder()`) followed by "/", created when
//    the first picture is saved. Where the system names none, the program's folder stays.
// Reads the platform only; creates nothing.
PictureFolder ChoosePictureFolder(const StartupSettings& settings, const QString& programFolder,
                                  ViewerPlatform& platform);

}  // namespace kelvra
