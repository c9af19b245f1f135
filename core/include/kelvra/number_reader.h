// Reading a number out of a value of an SQL dump, whatever the user's locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvra {

struct NumberReading {
    double Value;          // 0 when no digit was read
    std::size_t Consumed;  // characters taken from the text, blanks and sign included;
                           // 0 when no digit was read
};

// Reads the number at the start of `text`: blanks (space, tab) are skipped, then come an
// optional "+" or "-", digits that may hold one "." (also first or last), and optionally an
// exponent ("e" or "E", an optional sign, at least one digit; without a digit it is not part
// of the number). Reading stops at the first character that does not fit. The decimal
// separator is always ".". "inf", "nan", hex forms, quoted text and the empty text read as 0;
// a value beyond the double range reads as plus or minus infinity, one below it as 0.
NumberReading ReadNumberPrefix(std::string_view text);

// ReadNumberPrefix(text).Value.
inline double ReadNumber(std::string_view text) {
    return ReadNumberPrefix(text).Value;
}

}  // namespace kelvra
