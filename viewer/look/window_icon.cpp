/*
 * Registers the built-in pictures, then makes an icon from one.
 */
#include "look/window_icon.h"

#include "look/viewer_resources.h"

namespace kelvra {

QIcon WindowIcon() {
    LoadViewerResources();
    return QIcon(QLatin1String(kProgramIconResource));
}

}  // namespace kelvra
