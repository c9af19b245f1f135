// Where a one-line text box draws its text.
#pragma once

#include <QRect>

class QLineEdit;

namespace kelvra {

// The rectangle, in `box`'s own coordinates, in which `box` draws its text: inside its frame
// (if it has one), less its text margins and the small margin that Qt keeps on either side.
// A text is shown whole when its advance is no wider than this rectangle.
QRect LineEditTextArea(const QLineEdit& box);

}  // namespace kelvra
