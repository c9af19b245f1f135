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

// The two levels of the limits of a field, in the grid, the chart and the Limits page. They
// differ in lightness as well as hue, so that they stay apart in greyscale and for users who
// tell red from yellow poorly: caution is a light amber, alarm a dark red.
// Caution (outside the yellow range): bound lines, points, frames and marks.
inline constexpr QColor kCautionColour(230, 165, 0);
// Caution text: a dark amber, legible on white and on the selected field's pale yellow.
inline constexpr QColor kCautionText(96, 56, 0);
// Alarm (outside the red range): bound lines, points, marks, and the background of an alarm
// value, whose text is white on it.
inline constexpr QColor kAlarmColour(192, 27, 27);

}  // namespace kelvra
