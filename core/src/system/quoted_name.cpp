#include "kelvra/quoted_name.h"

#include <cstdint>

namespace kelvra {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` that is no control character,
// or 0 when the first byte is a control character or starts no valid sequence.
std::size_t PrintableLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t first = byte(0);
    if (first < 0x20 || first == 0x7F) return 0;
    if (first < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        code = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        code = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid && !(code >= 0x80 && code <= 0x9F) ? length : 0;
}

bool NeedsQuoting(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = PrintableLength(name.substr(i));
        if (length == 0) return true;
        i += length;
    }
    return false;
}

// A byte as $'...' writes it: the C escape where there is one, else three octal digits.
void AppendEscape(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\v':
            out += "\\v";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
    }
}

}  // namespace

bool HoldsControlCharacters(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<std::uint8_t>(name[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080..U+009F: the two bytes C2 80 to C2 9F.
        if (byte == 0xC2 && i + 1 < name.size() &&
            (static_cast<std::uint8_t>(name[i + 1]) & 0xE0) == 0x80) {
            return true;
        }
        ++i;
    }
    return false;
}

std::string QuotedName(std::string_view name) {
    if (!NeedsQuoting(name)) return std::string(name);
    // Plain runs in '...', the other bytes in $'...' (several in one), a quote as \' between
    // the two: what ls writes.
    std::string out = "'";
    bool inEscapes = false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = PrintableLength(name.substr(i));
        if (length == 0) {
            if (!inEscapes) out += "'$'";
            inEscapes = true;
            AppendEscape(out, static_cast<std::uint8_t>(name[i]));
            ++i;
            continue;
        }
        if (name[i] == '\'') {
            out += "'\\''";
            inEscapes = false;
        } else {
            if (inEscapes) out += "''";
            inEscapes = false;
            out.append(name.substr(i, length));
        }
        i += length;
    }
    out += '\'';
    return out;
}

}  // namespace kelvra
