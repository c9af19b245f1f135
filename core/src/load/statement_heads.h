// Where the statements of a table begin in a dump, in every form a dump tool writes them:
//
//   INSERT INTO `EPS` VALUES                      the profile's StatementPrefix, the default
//   INSERT IGNORE INTO `EPS` VALUES               --insert-ignore
//   REPLACE INTO `EPS` VALUES                     --replace
//   INSERT INTO EPS VALUES                        --skip-quote-names
//   INSERT INTO `EPS` (`Sys_ID`, ...) VALUES      --complete-insert
//   insert low_priority into `gs`.`EPS` value     and any mix of these
//
// The grammar of a head: INSERT or REPLACE; any of LOW_PRIORITY, DELAYED, HIGH_PRIORITY and
// IGNORE; INTO or not; the table name in backticks or bare, after a database name and "." or
// not; a column list in parentheses or not; VALUES or VALUE. Key words in any case, blanks
// between the words, all on one line; the table name compared exactly, a bare name ending at
// the first character that can't be part of a name (EPS2 and EPS_old are other tables).
//
// The profile's StatementPrefix is a head wherever it stands, as dumps in the default form
// have always been read. Every other form is a head only where a statement begins: at the
// start of a line (after blanks), outside a block comment ("/*" starting a line, to the line
// that holds "*/"). Internal to the loader.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "kelvra/telemetry_profile.h"

namespace kelvra::detail {

struct StatementHead {
    std::size_t Start = 0;     // the head's first character
    std::size_t RowsFrom = 0;  // just after VALUES: where the rows follow
    int ColumnsNamed = -1;     // the columns its column list names; -1 without a list
};

// The longest head that is looked for across the end of a piece of text (a column list of
// every field of the widest table takes a few kilobytes).
inline constexpr std::size_t kLongestHead = std::size_t{64} << 10;

class StatementHeads {
  public:
    explicit StatementHeads(const TelemetryProfile& profile);

    // The head of the table that starts exactly at `at`: StatementPrefix, or, when
    // `atLineStart` (only blanks before `at` on its line), any form. None otherwise, also
    // when the text ends inside the head. With `textGoesOn` (the text is a piece of the file
    // that more text follows), a head that the end of the text ends is none either: VALUE
    // there may be the start of VALUES, or of VALUESX.
    std::optional<StatementHead> HeadAt(std::string_view text, std::size_t at, bool atLineStart,
                                        bool textGoesOn = false) const;

    // Whether `line`, a line of the text without its line break, holds a head: StatementPrefix
    // anywhere, or any form after blanks at its start.
    bool LineHoldsHead(std::string_view line) const;

    // The first head that starts in [from, to), as Next finds it but without regard to block
    // comments: for estimates that need not be exact.
    std::optional<StatementHead> FindIn(std::string_view text, std::size_t from,
                                        std::size_t to) const;

    // The first head at or after `from`, read as the statement loop reads between
    // statements. `fromStartsLine` tells whether only blanks stand before `from` on its line,
    // `textGoesOn` as for HeadAt. Remembers whether the search ended inside a block comment,
    // for the search in the text that goes on (a piece of the file after this one): call
    // BeginText for each new text.
    std::optional<StatementHead> Next(std::string_view text, std::size_t from, bool fromStartsLine,
                                      bool textGoesOn);
    // A new text is searched: the remembered search for StatementPrefix is of the text before.
    void BeginText() { searchedFrom_ = prefixAt_ = std::string_view::npos; }

  private:
    // The form of a head other than StatementPrefix at `at`, a key word's first letter.
    std::optional<StatementHead> FormAt(std::string_view text, std::size_t at,
                                        bool textGoesOn) const;
    // Where StatementPrefix first starts in [from, to), or npos; remembered: the statement
    // loop asks again and again from later places.
    std::size_t PrefixIn(std::string_view text, std::size_t from, std::size_t to);

    std::string_view prefix_;
    std::string_view table_;
    bool inBlockComment_ = false;
    // The last search for StatementPrefix: from where, to where, and what it found.
    std::size_t searchedFrom_ = std::string_view::npos;
    std::size_t searchedTo_ = 0;
    std::size_t prefixAt_ = std::string_view::npos;
};

}  // namespace kelvra::detail
