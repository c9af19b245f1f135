/*
 * Makes a name printable on one line by writing control characters and invalid UTF-8 bytes as
 * shell-style escapes. NeedsQuoting first scans the name, and one without such bytes comes back
 * unchanged, even with spaces or quotes in it. Otherwise QuotedName joins quoted runs, escaped
 * quotes and $'...' pieces: a, newline, b becomes 'a'$'\n''b'.
 */
#include "kelvra/quoted_name.h"

#include <cstdint>

namespace kelvra {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` that is no control character,
// or 0 when the first byte is a control character or starts no valid sequence.
std::size_t PrintableLength(std::string_view text) {
    // Unsigned, so that bytes from 0x80 up don't compare as negative where char is signed. `text`
    // must not be empty, as byte(0) is read at once.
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
    // Indexed by length; rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two
    // bytes need.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    // U+0080 to U+009F are control characters too, though validly encoded.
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

// $'...' with the C escape of `byte`.
void AppendEscaped(std::string& out, std::uint8_t byte) {
    out += "$'";
    switch (byte) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += '\\';
            // Three octal digits, the first at most 3: 0x1B gives \033.
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
    }
    out += '\'';
}

}  // namespace

std::string QuotedName(std::string_view name) {
    if (!NeedsQuoting(name)) return std::string(name);
    std::string out;
    bool inQuotes = false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = PrintableLength(name.substr(i));
        if (length == 0) {
            if (inQuotes) out += '\'';
            inQuotes = false;
            AppendEscaped(out, static_cast<std::uint8_t>(name[i]));
            // Only one byte is consumed, and the next is judged afresh: C2 85 becomes
            // $'\302'$'\205'.
            ++i;
            continue;
        }
        if (name[i] == '\'') {
            // Single quotes can't hold a single quote, so the run is closed before \' is added.
            if (inQuotes) out += '\'';
            inQuotes = false;
            out += "\\'";
        } else {
            if (!inQuotes) out += '\'';
            inQuotes = true;
            out.append(name.substr(i, length));
        }
        i += length;
    }
    if (inQuotes) out += '\'';
    return out;
}

}  // namespace kelvra
