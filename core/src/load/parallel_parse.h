// Reading the later rows of a large statement, or of a run of the table's statements (a dump
// tool's statements of about 1 MB, or of one row each), on a second thread while the statement
// loop (statement_loop.h) reads the earlier ones. Internal to the loader.
//
// The protocol, in one place:
//  - Where: the loop starts a read ahead at a row it is about to read (Start), when a second
//    core is free and what follows is worth sharing (kReadAheadMinimumBytes). The thread
//    chooses its own start while the loop goes on: a row boundary found by a plain text search
//    (FindRowStart) about halfway to the end of the run of the table's statements, within a
//    window of kReadAheadWindowBytes. Until the thread has settled on it, the loop does not
//    meet it.
//  - What: the thread reads common rows only (ParseCommonRow; in a one-day load, rows of other
//    days of the shape ScanRowShape takes) and stops at the first other row, which the loop then
//    reads with the full grammar. It goes on into the next statement only where nothing but
//    blanks and line breaks stand between the ";" and its head (NextStatementRow). It never
//    calls the listener and keeps a bounded number of rows (kMaxRowsAhead).
//  - Meeting: once the loop comes to the thread's start, or to a slot the thread may have
//    taken, it stops the thread at its next row and joins it (Meet). It takes the thread's rows
//    over only when it came to exactly their first row: the boundary may have stood inside a
//    quoted text, and then the rows are another parse's, never used. Otherwise it reads on
//    alone, as if the thread had never run. What is left of a long run is shared again.
//  - Direct slots: in an all-days load without a RowFilter every common row is stored (or
//    dropped once the store is full), so the thread writes its rows' values straight into
//    their slots, after counting the row starts before its start (CountRowStarts). The loop
//    must then never write a slot the thread writes. Each side writes its own flag, then reads
//    the other's, all in one order (seq_cst): the loop claims the slot it is about to write
//    (ClaimedSlot), then looks whether the thread has settled; the thread settles, then looks
//    at the claim, and gives up when the claim reaches its first slot. At least one of the two
//    sees the other. A row count that came out wrong (a "),(" inside a quoted text) is seen
//    when the loop meets the thread, and its rows are not used.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"
#include "load/statement_heads.h"

namespace kelvra::detail {

// From this size on, the later part of a statement, or of a run of the table's statements, is
// read on a second thread (starting one costs some tens of microseconds, reading 1 MB about a
// millisecond).
inline constexpr std::size_t kReadAheadMinimumBytes = std::size_t{512} << 10;
// The most rows one read ahead keeps.
inline constexpr std::size_t kMaxRowsAhead = std::size_t{1} << 16;

// The position of the "(" of the first row of a statement of the table when it begins right
// after a ";" that ends the statement before at `afterSemicolon`: blanks or line breaks, a
// head, blanks or line breaks and "(". npos when the text there is anything else. The head
// found goes to `head` when given.
std::size_t NextStatementRow(std::string_view text, std::size_t afterSemicolon,
                             const StatementHeads& heads, StatementHead* head = nullptr);

// The position of the "(" of the row that follows the ")" at `close`: ")", then blanks, ",",
// blanks or line breaks and "(" (the statement loop's separator), or ")", blanks and ";"
// followed by the next statement of the table (NextStatementRow). npos otherwise.
std::size_t RowStartAfter(std::string_view text, std::size_t close, const StatementHeads& heads);

// One row read ahead.
struct AheadRow {
    std::size_t TextStart = 0;  // the row text, as the row grammar cuts it
    std::uint32_t TextLength = 0;
    std::uint32_t DateOffset = 0;  // the date value, quotes included, from TextStart on
    std::uint32_t DateLength = 0;
    bool HasDate = false;
    bool Wanted = false;  // the day filter, or the profile's RowFilter, keeps it
    // Its day text is that of the row before; false for the first row read ahead.
    bool SameDayAsBefore = false;
    // The first row of a statement that the read ahead came to after the row before: the loop
    // counts one more statement before it.
    bool StartsStatement = false;
};

// What a read ahead found.
struct AheadResult {
    std::vector<AheadRow> Rows;
    // Where the loop goes on after the rows: the "(" of a row that is not common
    // (StatementEnded false), or the end of the statement, after its ";" if it has one
    // (StatementEnded true). A read ahead that stops at the first row of a statement it came
    // to stops at the end of the statement before, so that the loop counts it.
    std::size_t Stop = 0;
    bool StatementEnded = false;
    // Wanted rows' values, RecordWidth each, in order; only when not written into the store.
    std::vector<double> Values;
    bool Failed = false;  // memory ran out: nothing of this result may be used
};

// What the rows are read from and into: the statement loop's own.
struct ReadAheadSetup {
    const TelemetryProfile* Profile = nullptr;
    const StatementHeads* Heads = nullptr;
    RecordStore* Store = nullptr;
    std::string_view Text;
    std::string_view DayFilter;
    bool AllDays = true;
    // Whether the values of the rows that ScanRowShape cuts out are read (LoadOptions).
    bool ReadValues = true;
};

// Where the loop stands: the records stored so far, and the rows that were stored or would
// have been but for the capacity (all-days loads without a RowFilter).
struct LoopProgress {
    int Stored = 0;
    std::int64_t Wanted = 0;
};

class ReadAhead {
  public:
    // Starts reading the later part of a large statement, or of a run of the table's
    // statements, from the row whose "(" is at `first` on, on a second thread, when a second
    // core is there to run it. Null when it doesn't, or when the rows up to the end of the run
    // are too few to share; then `noneBefore` moves to where the next attempt may start, so
    // that a dump of many small statements is not looked through again before each of them.
    static std::unique_ptr<ReadAhead> Start(const ReadAheadSetup& setup, std::size_t first,
                                            const LoopProgress& progress, std::size_t& noneBefore);
    // Tells the thread to stop, and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether the thread has settled without finding a row to start at; then SpanEnd() is the
    // end of the span it looked at, where no other read ahead need start.
    bool FoundNoStart() const;
    std::size_t SpanEnd() const { return spanEnd_; }
    // Whether the thread writes its rows straight into their slots.
    bool Direct() const { return direct_; }

    // Whether the loop must meet the thread before it reads the row at `p`: the row is the
    // thread's first, or lies past it, or would take a slot that may be the thread's. Never
    // before the thread has settled; Direct, claims the slot the row will take until then.
    bool MustMeet(std::size_t p, const LoopProgress& progress);

    // Stops the thread at its next row and waits for it. Returns its rows when the loop came
    // to exactly their first row at `p` and they can be used as they are; null when the loop
    // must read them itself.
    const AheadResult* Meet(std::size_t p, const LoopProgress& progress);

  private:
    explicit ReadAhead(const ReadAheadSetup& setup) : setup_(setup) {}

    // Where the thread starts and stops reading.
    struct Bounds {
        std::size_t Start = std::string_view::npos;   // a row start; npos: nowhere
        std::size_t StopAt = std::string_view::npos;  // rows from here on are left to the loop
        std::size_t SpanEnd = 0;  // the end of the span a start was looked for in
    };

    void Run(std::size_t first, std::stop_token stop);
    Bounds Span(std::size_t first) const;
    AheadResult ReadRows(std::size_t start, std::size_t stopAt,
                         std::optional<std::int64_t> directBase, std::stop_token stop) const;

    ReadAheadSetup setup_;
    bool direct_ = false;
    // Direct: the rows wanted before the statement, and the row starts between its first row
    // and Start. The rows before Start take the slots up to WantedBefore + 1 + RowStartsBefore;
    // the thread's rows the slots after.
    std::int64_t wantedBefore_ = 0;
    std::int64_t rowStartsBefore_ = 0;  // set by the thread before it settles
    // The store's free slots when the thread starts: no more of its rows can be stored, so it
    // keeps the values of no more (when not Direct).
    std::int64_t slotsLeft_ = 0;
    // Set by the thread once it has chosen where to start (npos until then, and when it found
    // no place), before it settles; SpanEnd with it.
    std::atomic<std::size_t> start_ = std::string_view::npos;
    std::size_t spanEnd_ = 0;
    std::atomic<bool> settled_ = false;
    std::atomic<std::int64_t> claimedSlot_ = 0;
    bool seenSettled_ = false;  // the loop's own note that the thread had settled
    AheadResult result_;
    // Last, so that it is joined before anything it uses goes.
    std::jthread thread_;
};

}  // namespace kelvra::detail
