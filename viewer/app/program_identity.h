// The names under which a viewer shows itself to the desktop.
#pragma once

#include <QString>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

// "kelvra_" and the profile's table name in lower case ("kelvra_eps"): the program's file
// name and its window class (X11 WM_CLASS), which its desktop entry names as StartupWMClass so
// that a dock tells the three viewers apart.
QString ProgramName(const TelemetryProfile& profile);

// "org.kelvra." + the table name + "Viewer" ("org.kelvra.EPSViewer"): the name of the
// viewer's desktop entry without ".desktop", and its application id under Wayland.
QString DesktopEntryName(const TelemetryProfile& profile);

}  // namespace kelvra
