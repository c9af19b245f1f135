// The fonts of the window's design, mapped to the nearest installed ones. Sizes are given in
// points at 96 dpi and set in pixels, so that text keeps its size relative to the controls,
// whose places are fixed in pixels, whatever dpi the display reports.
#pragma once

#include <QFont>

namespace kelvra {

// "MS Sans Serif" at `points`, or the nearest sans serif with the same metrics.
QFont WindowFont(double points, bool bold = false);

// "Consolas" at `points`, or the system's fixed-width font.
QFont MonospaceFont(double points);

}  // namespace kelvra
