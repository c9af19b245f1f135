// Reading the later rows of a large statement, or of a run of the table's statements (a dump tool's
// statements of about 1 MB, or of one row each), on a second thread while the calling thread reads
// the earlier ones. Internal to the loader.
//
// The second thread starts at a row boundary found by a plain text search (RowStartAfter), before
// the calling thread knows whether the boundary is real: a "),(" may stand inside a quoted text.
// Its work is used only when the calling thread's own parse arrives at exactly that row start;
// otherwise the calling thread reads on by itself, and the result is the same as if the second
// thread had never run. The second thread reads common rows only (ParseCommonRow; in a one-day
// load, rows of other days of the shape ScanRowShape takes) and stops at the first other row, which
// the calling thread then reads with the full grammar; it goes on into the next statement only
// where nothing but blanks and line breaks stand between the ";" and its prefix (NextStatementRow).
// It never calls the listener: the calling thread reports its rows, in file order, once it has
// caught up. Then the calling thread stops it at its next row and reads on from there itself, so
// that it never waits long for a thread the system has left behind. A second thread keeps a bounded
// number of rows (ReadRowsAhead); the loader shares what is left of a longer run again, with a new
// one, from where it went on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"
#include "load/statement_heads.h"

namespace kelvra::detail {

// The position of the "(" of the first row of a statement of the table when it begins right
// after a ";" that ends the statement before at `afterSemicolon`: blanks or line breaks, a
// head (statement_heads.h), blanks or line breaks and "(". The statement loop then reads that
// row next, as the next statement's first. npos when the text there is anything else. The
// head found goes to `head` when given.
std::size_t NextStatementRow(std::string_view text, std::size_t afterSemicolon,
                             const StatementHeads& heads, StatementHead* head = nullptr);

// The position of the "(" of the row that follows the ")" at `close`: ")", then blanks, ",",
// blanks or line breaks and "(" (the statement loop's separator), or ")", blanks and ";"
// followed by the next statement of the table (NextStatementRow). npos when the text there is
// anything else.
std::size_t RowStartAfter(std::string_view text, std::size_t close, const StatementHeads& heads);

// The first row start (RowStartAfter) whose ")" stands at or after `from`, before `limit`;
// npos when there is none.
std::size_t FindRowStart(std::string_view text, std::size_t from, std::size_t limit,
                         const StatementHeads& heads);

// The row starts (RowStartAfter) in [from, to).
std::int64_t CountRowStarts(std::string_view text, std::size_t from, std::size_t to,
                            const StatementHeads& heads);

// One row read ahead.
struct AheadRow {
    std::size_t TextStart = 0;  // the row text, as the full parser cuts it
    std::uint32_t TextLength = 0;
    std::uint32_t DateOffset = 0;  // the date value, quotes included, from TextStart on
    std::uint32_t DateLength = 0;
    bool HasDate = false;
    bool Wanted = false;  // the day filter, or the profile's RowFilter, keeps it
    // Its day text (the 10 characters after the date's quote) is that of the row before; false
    // for the first row read ahead.
    bool SameDayAsBefore = false;
    // The first row of a statement that the read ahead came to after the row before
    // (NextStatementRow): the statement loop counts one more statement before it.
    bool StartsStatement = false;
};

// What a read ahead found.
struct AheadResult {
    std::vector<AheadRow> Rows;
    // Where the calling thread goes on after the rows: either the "(" of a row that is not
    // common (StatementEnded false), or the end of the statement, after its ";" if it has one
    // (StatementEnded true). A read ahead that stops at the first row of a statement it came
    // to stops at the end of the statement before, so that the statement loop counts it.
    std::size_t Stop = 0;
    bool StatementEnded = false;
    // Wanted rows' values, RecordWidth each, in order; only when not written into the store.
    std::vector<double> Values;
    bool Failed = false;  // memory ran out: nothing of this result may be used
};

// Reads rows from the "(" at `start` as the full parser would read common rows, and on into
// the statements of the table that follow straight away (NextStatementRow) and name no other
// number of columns than RecordWidth. With
// `directBase`, every wanted row k (from 1) goes straight into slot directBase + k of the
// store, timestamp included, while that slot exists (past the capacity it is only read); this
// is only right for an all-days load without a RowFilter, where every common row is wanted,
// and when exactly directBase rows before `start` are wanted. Without it, the values of wanted
// rows 1 .. `valuesToKeep` go into the result's Values (the slots the store has left, say).
//
// It leaves to the caller the rows whose "(" stands at or after `stopAt` (npos: no such
// bound), and all rows after the first kMaxRowsAhead, so that what it keeps stays bounded
// however long the statement: the first row left becomes the result's Stop. It also leaves
// the rows the caller reads with more care: an empty row, a row of another number of values
// than RecordWidth that is not of another day, and a row after which the text ends before
// the next row (or the statement's end) starts, which may be a piece of a longer text.
//
// Without `readValues` (values read from the row texts, LoadOptions), it reads no values: it
// takes the rows that ScanRowShape cuts out, and writes, or keeps, no values of them.
//
// Touches only its own result and, with `directBase`, the store's slots after directBase.
// A `stop` request ends it at the next row, which becomes the result's Stop.
AheadResult ReadRowsAhead(const TelemetryProfile& profile, const StatementHeads& heads,
                          RecordStore& store, std::string_view text, std::size_t start,
                          std::size_t stopAt, std::string_view dayFilter, bool allDays,
                          std::optional<std::int64_t> directBase, std::int64_t valuesToKeep,
                          bool readValues, std::stop_token stop);

// The most rows one read ahead keeps.
inline constexpr std::size_t kMaxRowsAhead = std::size_t{1} << 16;

// The timestamp text of a date value: its 19 characters after the opening quote (fewer when
// the value is shorter) followed by " UTC"; `out` has RecordStore::kMaxTimestampLength room.
std::string_view TimestampOf(std::string_view datePiece, std::span<char> out);

}  // namespace kelvra::detail
