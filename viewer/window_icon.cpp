/*
 * Loads the viewer's resources, then makes the icon from one.
 */
#include "window_icon.h"

#include "viewer_resources.h"

namespace kelvra {

QIcon WindowIcon() {
    LoadViewerResources();
    return QIcon(QLatin1String(kProgramIconResource));
}

}  // namespace kelvra
