#include "kelvra/quoted_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvra {
namespace {

// Names as a terminal shows them: plain ones as they are, others as ls --quoting-style=
// shell-escape quotes them.
TEST(QuotedNameTest, QuotesWhatATerminalWouldTakeForCommands) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/eps.2017-08-30.sql", "/data/eps.2017-08-30.sql"},
        {"/data/my pass's dump.sql", "/data/my pass's dump.sql"},
        {"/data/\xc3\xa9t\xc3\xa9.sql", "/data/\xc3\xa9t\xc3\xa9.sql"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\x02lead", "''$'\\002''lead'"},
        {"a\nb'", "'a'$'\\n''b'\\'''"},
        {"bell\a\b\f\r\v", "'bell'$'\\a\\b\\f\\r\\v'"},
        {"x\x1b[31my", "'x'$'\\033''[31my'"},
        {"del\x7f", "'del'$'\\177'"},
        // A control character beyond ASCII (U+009B, a terminal's CSI), and a byte that is no
        // UTF-8: each byte escaped.
        {"c1\xc2\x9b", "'c1'$'\\302\\233'"},
        {"bad\xff", "'bad'$'\\377'"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(QuotedName(name), shown) << name;
    }
    EXPECT_TRUE(HoldsControlCharacters("a\tb"));
    EXPECT_TRUE(HoldsControlCharacters("c1\xc2\x9b"));
    EXPECT_FALSE(HoldsControlCharacters("bad\xff"));
    EXPECT_FALSE(HoldsControlCharacters("\xc3\xa9t\xc3\xa9"));
}

}  // namespace
}  // namespace kelvra
