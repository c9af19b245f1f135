// Colours that more than one part of the window uses. Colours of a single control stay with
// that control.
#pragma once

#include <QColor>
#include <QRgb>

namespace kelvra {

// The window's grey, RGB(240, 240, 240): the background of the window and of every control
// that names no colour of its own. The screenshot's PNG copy makes it transparent.
inline constexpr QRgb kWindowRgb = qRgb(240, 240, 240);
inline constexpr QColor kWindowColour(qRed(kWindowRgb), qGreen(kWindowRgb), qBlue(kWindowRgb));

// Grey text, RGB(128, 128, 128): the status line and the About window's disclaimer.
inline constexpr QColor kGreyText(128, 128, 128);

}  // namespace kelvra
