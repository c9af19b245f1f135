// File names as a terminal, a status line or a message shows them. A Linux file name may hold
// any byte but "/" and NUL: a line break, a tab or an escape sequence in it, printed as it is,
// would break the line it stands in or drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// `name` unchanged when it holds no control character (below 0x20, 0x7F, U+0080..U+009F) and
// is valid UTF-8. Otherwise the whole name quoted the way `ls --quoting-style=shell-escape`
// quotes it, which a shell reads back as the same bytes: runs of printable characters in single
// quotes (a quote inside as '\''), every other byte as $'\n', $'\t', $'\033' and so on, e.g.
// "a/b\nc.sql" gives 'a/b'$'\n''c.sql'.
std::string QuotedName(std::string_view name);

// Whether `name` holds a control character (below 0x20, 0x7F, U+0080..U+009F): a name that
// must be quoted wherever it is shown, and not only on a terminal.
bool HoldsControlCharacters(std::string_view name);

}  // namespace kelvra
