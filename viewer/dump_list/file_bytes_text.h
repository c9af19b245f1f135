// Turning bytes read from a dump file into display text.
#pragma once

#include <QString>
#include <string_view>

namespace kelvra {

// Decodes `bytes` as UTF-8 when they are valid UTF-8, otherwise as Latin-1, so that every
// byte outside ASCII still shows as some character instead of a replacement mark.
QString TextFromFileBytes(std::string_view bytes);

}  // namespace kelvra
