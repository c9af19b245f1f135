// The window's fonts, chosen by the program itself and the same on every desktop. They come
// from Debian's fonts-liberation package and are built into the viewer (the build fails without
// that package), so no other installed family can take their place:
//
//   window's default font "MS Sans Serif" and the disclaimer's "Arial"
//                        -> Liberation Sans (Regular, Bold), the metric twin of Arial
//   value boxes and the record box
//                        -> Liberation Sans Narrow, so that a sign, eight digits and two
//                           decimals stay near full size in a 49-pixel box
//   "Consolas" (the Dump list)
//                        -> Liberation Mono
//
// Sizes are given in points at 96 dpi (8.25 pt -> 11 px, 9.75 pt -> 13 px, 13.5 pt -> 18 px) and
// set in pixels, so that text keeps its size relative to the controls, whose places are fixed
// in pixels (15 twips a pixel) whatever dpi the display reports. Glyphs are hinted vertically
// only, so that text widths don't change with the desktop's hinting settings either.
#pragma once

#include <QFont>

namespace kelvra {

// The smallest pixel size a box may shrink a text to that is too wide for it.
inline constexpr int kSmallestTextPixels = 8;

// Liberation Sans at `points`, bold if asked: the window's default font.
QFont WindowFont(double points, bool bold = false);

// Liberation Sans Narrow at `points`: the font of the value boxes and the record box.
QFont NarrowFont(double points);

// Liberation Mono at `points`: the fixed-width font of the Dump list.
QFont MonospaceFont(double points);

}  // namespace kelvra
