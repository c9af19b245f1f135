// The viewers' program icon, shared by the main window and the About window.
#pragma once

#include <QIcon>

namespace kelvra {

// The icon built into the viewer (kProgramIconResource): a small satellite with its two solar
// wings. Registers the viewer's resources first.
QIcon WindowIcon();

}  // namespace kelvra
