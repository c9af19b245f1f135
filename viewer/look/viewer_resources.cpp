#include "look/viewer_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace, so it can't be used inside one.
static void RegisterViewerQrc() {
    Q_INIT_RESOURCE(viewer);
}

namespace kelvra {

void LoadViewerResources() {
    static const bool registered = (RegisterViewerQrc(), true);
    (void)registered;
}

}  // namespace kelvra
