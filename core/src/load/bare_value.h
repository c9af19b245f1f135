// The characters of an unquoted value in a dump's row. Internal to the loader.
#pragma once

namespace kelvra::detail {

// A character of an unquoted value: a number, NULL, a hex literal, an introducer word ...
// Anything but , ) ( ' blanks and line breaks.
inline bool IsBareValueChar(char c) {
    switch (c) {
        case ',':
        case ')':
        case '(':
        case '\'':
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            return false;
        default:
            return true;
    }
}

}  // namespace kelvra::detail
