// The PNG copy's picture when no outside converter is there: what the converter makes of a
// screenshot, a palette of at most 256 colours with the window's grey transparent.
#pragma once

#include <QImage>
#include <QRgb>

namespace kelvra {

// `picture` as an 8-bit palette image of the same size. Entry 0 of the palette is
// `transparentColour` with alpha 0, and exactly the pixels of that colour use it; every other
// pixel is opaque. A picture of at most 255 other colours keeps each of them exactly; more
// colours are reduced to 255 by median cut (each entry the mean of the colours it stands
// for, weighted by their pixel counts). Alpha in `picture` is ignored. A null picture gives a
// null image.
QImage PalettePicture(const QImage& picture, QRgb transparentColour);

}  // namespace kelvra
