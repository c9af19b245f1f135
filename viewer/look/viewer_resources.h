// The pictures built into the viewer (resources/viewer.qrc).
#pragma once

namespace kelvra {

// The program's icon, for the main window and the About window.
inline constexpr char kProgramIconResource[] = ":/kelvra/kelvra.png";
// The faded satellite picture of the About window, 300 x 203 pixels.
inline constexpr char kSatellitePictureResource[] = ":/kelvra/satellite.png";

// Registers the pictures. The viewer is a static library, whose resources are not registered
// by themselves; call this before the first use (more calls do no harm).
void LoadViewerResources();

}  // namespace kelvra
