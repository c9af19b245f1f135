// The viewers' window icon: a small satellite with its two solar wings, drawn at run time.
#pragma once

#include <QIcon>

namespace kelvra {

QIcon WindowIcon();

}  // namespace kelvra
