#include "kelvra/sql_dump_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "load/bare_value.h"
#include "load/dump_pieces.h"
#include "load/load_in_pieces.h"
#include "load/number_scan.h"
#include "load/readers/common_row_parser.h"
#include "load/readers/row_shape.h"
#include "load/rows_ahead.h"
#include "load/statement_heads.h"
#include "system/usable_cores.h"

namespace kelvra {
namespace {

// Where a one-line statement goes on after a malformed row: the next row's "(".
constexpr std::string_view kRowSeparator = "),(";
// From this size on, the later part of a statement, or of a run of the table's statements,
// is read on a second thread (starting one costs some tens of microseconds, reading 1 MB
// about a millisecond).
constexpr std::size_t kReadAheadMinimumBytes = std::size_t{512} << 10;
// How far the run of the table's statements is followed, to bound the rows read ahead to it.
constexpr std::size_t kStatementSearchBytes = std::size_t{8} << 20;
// A longer statement is shared in windows of this size, one after the other, so that the rows
// noted down ahead stay few however long the statement (a dump of one huge statement).
constexpr std::size_t kReadAheadWindowBytes = std::size_t{64} << 20;

// Blanks inside a row. A CR belongs to the line break after it and counts as a blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsBlankOrLineBreak(char c) {
    return IsBlank(c) || c == '\n';
}

// A word that may stand before a quoted text: _binary 'x', X'0A', N'text'.
bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// How the scan of one value ended.
enum class ValueStop {
    Comma,       // at the "," before the next value
    CloseParen,  // at the ")" that closes the row
    NewRow,      // malformed: a "(" stands where the value should start
    CutOff,      // malformed: a line break or the end of the text inside the row
    Stray,       // malformed: the value is followed by neither "," nor ")"
};

struct ValueScan {
    ValueStop Stop;
    std::size_t At;         // where the scan stopped: the "," or ")", or where the fault is
    bool InQuotes = false;  // CutOff inside a quoted text that was never closed
};

// One row as the parser found it.
struct ParsedRow {
    std::string_view Text;       // reported row text
    std::string_view DatePiece;  // value DateColumn, quotes included
    bool HasDate = false;
    std::size_t ValueCount = 0;  // of a well-formed row
    bool Malformed = false;
    // After a malformed row: false when its statement ends with it, and then whether with its
    // ";" (StatementClosed) or cut short.
    bool StatementGoesOn = true;
    bool StatementClosed = false;
};

// Thrown by a parse of a piece of the text (LoadSqlDumpInPieces) that can't go on without the
// text after the piece: a row, or what decides where the parse goes on after a malformed one,
// runs past the piece's end. Nothing of the row at KeepFrom, nor after it, has been reported.
struct NeedMoreText {
    std::size_t KeepFrom;  // what the next piece must start with
};

// Cuts the rows of the statements of one table out of a dump text and stores them.
//
// The grammar of a statement, after its prefix:
//   rows   := row { "," row } [ ";" ]        blanks and line breaks may stand between rows
//   row    := "(" value { "," value } ")"
//   value  := blanks [ quoted | word [ blanks ] quoted | bare ] blanks
//   quoted := "'" { any but "'" or a line break | "''" | "\" any but a line break } "'"
//   bare   := a run of characters other than , ) ( ' blanks and line breaks
//   word   := a bare run that starts with a letter or "_"
// A row that breaks this grammar is malformed: it is reported, not stored, and the parse goes
// on with the next row (see ResumeAfterFault).
class StatementParser {
  public:
    StatementParser(const TelemetryProfile& profile, RecordStore& store, std::string_view dayFilter,
                    LoadListener& listener, const LoadOptions& options)
        : profile_(profile),
          store_(store),
          allDays_(dayFilter == kAllDays),
          dayFilter_(dayFilter),
          listener_(listener),
          readValues_(!options.ValuesReadFromRowTexts || profile.RowFilter),
          heads_(profile),
          scratch_(static_cast<std::size_t>(profile.RecordWidth)),
          usableCores_(detail::UsableCores()) {}

    // Parses the whole of `text`. Memory that runs out while the rows are handed out (the
    // listener keeps them) ends the load there, as a file too large for memory; the rows
    // stored so far stay.
    void Run(std::string_view text, LoadSummary& summary) {
        try {
            BeginText(text, false, true);
            ParseStatements(0, summary);
        } catch (const std::bad_alloc&) {
            summary.FileRead = false;
            summary.ReadError = kTooLargeForMemory;
        }
        End(summary);
    }

    // Parses the file that `reader` reads, a piece at a time. Each piece goes to the listener
    // before its rows; a row, or a malformed row's way on, that runs past a piece's end is
    // parsed again in the next piece, which starts with it.
    void RunPieces(detail::DumpPieceReader& reader, LoadSummary& summary) {
        try {
            bool inStatement = false;
            std::size_t keepFrom = 0;
            for (;;) {
                const std::shared_ptr<const DumpText> piece = reader.Next(keepFrom);
                listener_.OnTextPiece(piece);
                BeginText(piece->View(), !reader.AtEnd(), reader.StartsLine());
                try {
                    const std::size_t goOn = inStatement ? ParseStatement(0, summary) : 0;
                    inStatement = false;
                    keepFrom = KeptForNextStatement(ParseStatements(goOn, summary));
                } catch (const NeedMoreText& more) {
                    // The read ahead, if any, reads this piece: it goes with it.
                    ahead_.reset();
                    inStatement = true;
                    keepFrom = more.KeepFrom;
                }
                if (reader.AtEnd()) break;
            }
        } catch (const std::bad_alloc&) {
            summary.FileRead = false;
            summary.ReadError = kTooLargeForMemory;
        } catch (const std::system_error& error) {
            summary.FileRead = false;
            summary.ReadError = std::generic_category().message(error.code().value());
        }
        End(summary);
    }

  private:
    // Sets the text the parse reads: the whole text, or a piece of it that `goesOn` (more text
    // follows) and that starts a line of the file or not.
    void BeginText(std::string_view text, bool goesOn, bool startsLine) {
        text_ = text;
        textGoesOn_ = goesOn;
        textStartsLine_ = startsLine;
        statementEndFrom_ = 0;
        statementEnd_ = 0;
        noReadAheadBefore_ = 0;
        heads_.BeginText();
    }

    void End(LoadSummary& summary) {
        // A read ahead that this parse never came to: its rows are none of the table's.
        ahead_.reset();
        summary.RowsStored = stored_;
        store_.SetRecordCount(stored_);
    }

    // Parses every statement of the table from `position` on; returns where the search for
    // the next one started, after the last statement found.
    std::size_t ParseStatements(std::size_t position, LoadSummary& summary) {
        for (;;) {
            const std::optional<detail::StatementHead> head =
                heads_.Next(text_, position, StartsItsLine(position), textGoesOn_);
            if (!head) return position;
            ++summary.Statements;
            statementRows_ = 0;
            NoteColumns(*head, summary);
            position = ParseStatement(head->RowsFrom, summary);
        }
    }

    // Counts a statement whose column list names another number of columns than the table
    // has: its values are read by position all the same.
    void NoteColumns(const detail::StatementHead& head, LoadSummary& summary) const {
        if (head.ColumnsNamed < 0 || head.ColumnsNamed == profile_.RecordWidth) return;
        if (summary.StatementsNamingOtherColumns++ == 0) {
            summary.OtherColumnsNamed = head.ColumnsNamed;
        }
    }

    // What of a piece the next one must start with, when this one's parse ended outside a
    // statement at `searchEnd`: the last characters, which may hold the start of a statement
    // prefix, and the last line when it began so near the end that it may hold the start of
    // a head.
    std::size_t KeptForNextStatement(std::size_t searchEnd) const {
        const std::size_t partial = profile_.StatementPrefix.size() - 1;
        std::size_t keep = text_.size() - std::min(text_.size(), partial);
        const std::size_t lineBreak = text_.rfind('\n');
        const std::size_t lastLine = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
        if (lastLine + detail::kLongestHead >= text_.size() && (lastLine > 0 || textStartsLine_)) {
            keep = std::min(keep, lastLine);
        }
        return std::max(searchEnd, keep);
    }

    // Notes how the statement that the parse is in ended: with its ";" (`closed`) or not.
    // A statement prefix followed by nothing like a row counts only at the end of the text:
    // such a prefix inside another table's quoted text is no statement cut short.
    void EndStatement(bool closed, bool atEndOfText, LoadSummary& summary) {
        if (closed || (statementRows_ == 0 && !atEndOfText)) return;
        if (summary.StatementsCutShort++ == 0) summary.LastRowBeforeCutShort = summary.RowsRead;
    }

    // Parses the rows that follow a statement prefix at `p` (or, in the next piece, the rows
    // that go on); returns where the statement ends.
    std::size_t ParseStatement(std::size_t p, LoadSummary& summary) {
        const std::size_t end = text_.size();
        while (p < end && IsBlankOrLineBreak(text_[p])) ++p;
        // A read ahead goes on over the statements that follow straight away: it may have
        // started in an earlier one. One that found no place to start is let go here, and no
        // other starts in the span it looked at.
        if (ahead_ && ahead_->Settled.load() &&
            ahead_->Start.load(std::memory_order_relaxed) == std::string_view::npos) {
            noReadAheadBefore_ = std::max(noReadAheadBefore_, ahead_->SpanEnd);
            ahead_.reset();
        }
        if (!ahead_) ahead_ = StartReadAhead(p, summary);
        for (;;) {
            while (p < end && IsBlankOrLineBreak(text_[p])) ++p;
            if (p == end && textGoesOn_) throw NeedMoreText{end};
            if (p == end || text_[p] != '(') {
                EndStatement(false, p == end, summary);
                break;
            }
            // Where the rows read ahead begin, or before a slot they may have taken: stop the
            // thread at its next row (this parse never waits for more than one of its rows,
            // should the system have left it behind), take its rows over if this parse came
            // to exactly their first row and read on after them, else read on alone. What
            // is left of a long statement is shared again from there.
            if (ahead_ && MustMeetReadAhead(*ahead_, p, summary)) {
                const std::unique_ptr<ReadAhead> met = std::move(ahead_);
                met->Thread.request_stop();
                met->Thread.join();
                const bool tookOver = p == met->Start && TakeOver(*met, summary);
                if (tookOver) {
                    if (met->Result.StatementEnded) {
                        const std::size_t stop = met->Result.Stop;
                        EndStatement(stop > 0 && text_[stop - 1] == ';', stop == end, summary);
                        return stop;
                    }
                    p = met->Result.Stop;
                }
                ahead_ = StartReadAhead(p, summary);
                if (tookOver) continue;
            }

            const std::size_t open = p;
            std::span<double> values = NextSlotValues();
            ParsedRow row;
            std::size_t afterRow = ParseEmptyRow(open, row);
            if (afterRow == std::string_view::npos) afterRow = SkipRowOfOtherDay(open, row);
            if (afterRow == std::string_view::npos) afterRow = ParseRow(open, values, row);
            p = afterRow;
            // A row is taken whole, with what follows it: "," or ";" after blanks.
            if (!row.Malformed && textGoesOn_ && SkipSpaces(p) == end) throw NeedMoreText{open};
            ++summary.RowsRead;
            ++statementRows_;
            const std::string_view day = DayText(row);
            listener_.OnRowRead(summary.RowsRead, row.Text, day);
            if (row.Malformed) {
                ++summary.RowsMalformed;
                if (summary.FirstMalformedRow == 0) summary.FirstMalformedRow = summary.RowsRead;
                listener_.OnRowFate(summary.RowsRead, RowFate::Malformed, 0);
                if (!row.StatementGoesOn) {
                    EndStatement(row.StatementClosed, p == end, summary);
                    return p;
                }
                continue;  // `p` is at the next row's "(", or before it
            }
            const RowFate fate = Decide(values, day, summary);
            if (fate == RowFate::Stored) {
                NoteWidth(row, summary);
                Commit(row);
            }
            listener_.OnRowFate(summary.RowsRead, fate, fate == RowFate::Stored ? stored_ : 0);

            p = SkipSpaces(p);
            if (p < end && text_[p] == ',') {
                ++p;
                continue;
            }
            const bool closed = p < end && text_[p] == ';';
            if (closed) ++p;
            EndStatement(closed, p == end, summary);
            break;
        }
        return p;
    }

    // Counts a stored row whose number of values is not the table's.
    void NoteWidth(const ParsedRow& row, LoadSummary& summary) const {
        const auto count = static_cast<std::int64_t>(row.ValueCount);
        if (count == profile_.RecordWidth) return;
        if (summary.RowsOfOtherWidth++ == 0) {
            summary.FirstRowOfOtherWidth = summary.RowsRead;
            summary.FewestValuesOfOtherWidth = count;
            summary.MostValuesOfOtherWidth = count;
        }
        summary.FewestValuesOfOtherWidth = std::min(summary.FewestValuesOfOtherWidth, count);
        summary.MostValuesOfOtherWidth = std::max(summary.MostValuesOfOtherWidth, count);
    }

    std::size_t SkipSpaces(std::size_t p) const {
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
        return p;
    }

    // Rows read ahead on a second thread (rows_ahead.h), from Start on.
    //
    // The thread chooses where it starts itself while this parse goes on (and, Direct, counts
    // the row starts before it), so that this parse never waits for either. Until the thread
    // has settled, this parse does not meet it: the rows it may pass meanwhile the thread
    // reads again, and they are never used (see MustMeetReadAhead).
    //
    // Direct, the slots need care: the thread must not write a slot this parse has written
    // before it saw the thread settled. Each side writes its own flag, then reads the other's,
    // all in one order (seq_cst): this parse claims the slot it is about to write
    // (ClaimedSlot), then looks whether the thread has settled; the thread settles, then looks
    // at the claim, and gives up when the claim reaches its first slot. At least one of the
    // two sees the other, so they never write the same slot.
    struct ReadAhead {
        // Set by the thread once it has chosen where to start (npos until then, and when it
        // found no place), before it settles.
        std::atomic<std::size_t> Start = std::string_view::npos;
        // Set by the thread with Start: where the span it chose from ends (ReadAheadSpan).
        std::size_t SpanEnd = 0;
        // Rows straight into the store's slots: the rows wanted before this statement, and
        // the row starts between its first row and Start. The rows before Start take the
        // slots up to WantedBefore + 1 + RowStartsBefore; the thread's rows the slots after.
        bool Direct = false;
        std::int64_t WantedBefore = 0;
        std::int64_t RowStartsBefore = 0;  // set by the thread before it settles
        // The store's free slots when the thread starts: no more of its rows can be stored, so
        // it keeps the values of no more (when not Direct).
        std::int64_t SlotsLeft = 0;
        std::atomic<bool> Settled = false;
        std::atomic<std::int64_t> ClaimedSlot = 0;
        bool SeenSettled = false;  // this parse's own note that Settled was true
        detail::AheadResult Result;
        // Joined before the result is read; when dropped unread, told to stop and joined.
        std::jthread Thread;
    };

    // Starts reading the later part of a large statement, or of a run of the table's
    // statements, from the row whose "(" is at `first` on, on a second thread, when a second
    // core is there to run it; null when it doesn't.
    std::unique_ptr<ReadAhead> StartReadAhead(std::size_t first, const LoadSummary& summary) {
        if (first >= text_.size() || text_[first] != '(' || usableCores_ < 2 ||
            first < noReadAheadBefore_ || !MayReadAhead()) {
            return nullptr;
        }
        // Rows too few to share start no thread: the run of statements is followed here as
        // far as the smallest size shared. Where it ends sooner, no thread is started before
        // that end, so that a dump of many small statements between others is not followed
        // again from each of them.
        const std::size_t smallEnd = std::min(text_.size(), first + kReadAheadMinimumBytes);
        const std::size_t runEnd = StatementRunEnd(first, smallEnd);
        if (runEnd < smallEnd) {
            noReadAheadBefore_ = runEnd;
            return nullptr;
        }
        if (smallEnd - first < kReadAheadMinimumBytes) {
            noReadAheadBefore_ = text_.size();
            return nullptr;
        }
        auto ahead = std::make_unique<ReadAhead>();
        // Every common row of an all-days load without a RowFilter is stored, or dropped once
        // the store is full: the thread can write its rows' values straight into their slots.
        // (Not into a window, whose slots are taken in order: such a load reads alone.)
        ahead->Direct = allDays_ && !profile_.RowFilter;
        ahead->WantedBefore = WantedSoFar(summary);
        ahead->SlotsLeft = store_.Capacity() - stored_;
        try {
            ReadAhead& shared = *ahead;
            ahead->Thread = std::jthread([this, first, &shared](std::stop_token stop) {
                RunReadAhead(first, shared, stop);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this parse reads alone, and does not follow the run of
            // statements again before each of them to ask for one.
            noReadAheadBefore_ = text_.size();
            return nullptr;
        }
        return ahead;
    }

    // The second thread's work (see ReadAhead).
    void RunReadAhead(std::size_t first, ReadAhead& ahead, std::stop_token stop) const {
        const auto [start, stopAt, spanEnd] = ReadAheadSpan(first, ahead.Direct);
        ahead.SpanEnd = spanEnd;
        std::optional<std::int64_t> base;
        if (start != std::string_view::npos && ahead.Direct) {
            // Releases what it has counted, as the parse does behind it: a batch export of a
            // huge statement would otherwise hold all it counted until the parse came by.
            // (The parse then reads those pages from the file again, as it always did.)
            ahead.RowStartsBefore = detail::CountRowStarts(text_, first, start, heads_);
            base = ahead.WantedBefore + 1 + ahead.RowStartsBefore;
        }
        ahead.Start.store(start, std::memory_order_relaxed);
        ahead.Settled.store(true);
        if (start == std::string_view::npos) return;
        if (base && ahead.ClaimedSlot.load() > *base) {
            ahead.Result.Failed = true;  // this parse has already written the thread's slots
            return;
        }
        ahead.Result = detail::ReadRowsAhead(profile_, heads_, store_, text_, start, stopAt,
                                             dayFilter_, allDays_, base,
                                             readValues_ ? ahead.SlotsLeft : 0, readValues_, stop);
    }

    // Where the second thread starts and stops reading.
    struct ReadAheadBounds {
        std::size_t Start = std::string_view::npos;   // a row start; npos: nowhere
        std::size_t StopAt = std::string_view::npos;  // see ReadRowsAhead; npos: no bound
        std::size_t SpanEnd = 0;  // the end of the span a start was looked for in
    };

    // Where the run of the table's statements that the row at `first` belongs to ends, as far
    // as it is followed: at the first statement prefix, up to `searchEnd`, that does not
    // follow the statement before straight away (detail::NextStatementRow); `searchEnd` when
    // the run goes on that far. Without any prefix up to `searchEnd`, the statement is taken
    // to run to the end of the text. A prefix inside a quoted text only ends it sooner.
    std::size_t StatementRunEnd(std::size_t first, std::size_t searchEnd) const {
        std::size_t from = first;
        for (;;) {
            const std::optional<detail::StatementHead> head = heads_.FindIn(text_, from, searchEnd);
            if (!head) return from == first ? text_.size() : searchEnd;
            // Back from the head over blanks and line breaks, a ";", blanks, to the ")" of the
            // last row before it.
            std::size_t before = head->Start;
            while (before > first && IsBlankOrLineBreak(text_[before - 1])) --before;
            if (before <= first || text_[before - 1] != ';') return head->Start;
            --before;
            while (before > first && (text_[before - 1] == ' ' || text_[before - 1] == '\t')) {
                --before;
            }
            if (before <= first || text_[before - 1] != ')' ||
                detail::RowStartAfter(text_, before - 1, heads_) == std::string_view::npos) {
                return head->Start;
            }
            from = head->RowsFrom;
        }
    }

    // Where the second thread reads from the row whose "(" at `first` is the first this parse
    // has not read: from a row start about halfway to the end of the run of statements it
    // belongs to, or to the end of a window of kReadAheadWindowBytes when the run goes on
    // past it. No start when what is left is too small to share.
    ReadAheadBounds ReadAheadSpan(std::size_t first, bool direct) const {
        // The rows read ahead should be the table's: the run of its statements bounds them.
        // It is followed nearby only, so that a dump of one huge statement is not searched to
        // its end. Rows read ahead that this parse never comes to are never used.
        std::size_t limit =
            StatementRunEnd(first, std::min(text_.size(), first + kStatementSearchBytes));
        ReadAheadBounds bounds;
        if (limit - first > kReadAheadWindowBytes) {
            limit = first + kReadAheadWindowBytes;
            bounds.StopAt = limit;
        }
        bounds.SpanEnd = limit;
        if (limit - first < kReadAheadMinimumBytes) return bounds;
        // Direct, the thread counts the row starts before its start first: it takes less
        // than half, so that both threads come to its start about together.
        const std::size_t share = direct ? (limit - first) * 43 / 100 : (limit - first) / 2;
        bounds.Start = detail::FindRowStart(text_, limit - share, limit, heads_);
        return bounds;
    }

    // Whether this parse must meet the thread before it reads the row at `p`: the row is the
    // thread's first, or lies past it, or would take a slot that may be the thread's. (The
    // slots up to WantedBefore + 1 + RowStartsBefore are this parse's; a row past them means
    // the count was wrong, as with a "),(" in a quoted text.) Never before the thread has
    // settled; Direct, claims the slot the row will take until then.
    bool MustMeetReadAhead(ReadAhead& ahead, std::size_t p, const LoadSummary& summary) const {
        if (!ahead.SeenSettled) {
            if (ahead.Direct) ahead.ClaimedSlot.store(stored_ + 1);
            if (!ahead.Settled.load()) return false;
            ahead.SeenSettled = true;
        }
        const std::size_t start = ahead.Start.load(std::memory_order_relaxed);
        if (start == std::string_view::npos) return false;
        if (p >= start) return true;
        if (!ahead.Direct || stored_ >= store_.Capacity()) return false;
        return WantedSoFar(summary) + 1 > ahead.WantedBefore + 1 + ahead.RowStartsBefore;
    }

    // Reports the rows read ahead, in order, and stores those wanted, as the rows read here
    // would have been. False, touching nothing, when they can't be used: this parse must then
    // read them itself.
    bool TakeOver(ReadAhead& ahead, LoadSummary& summary) {
        const detail::AheadResult& result = ahead.Result;
        if (result.Failed) return false;
        if (ahead.Direct &&
            WantedSoFar(summary) != ahead.WantedBefore + 1 + ahead.RowStartsBefore) {
            return false;
        }
        const auto width = static_cast<std::size_t>(store_.RecordWidth());
        if (!ahead.Direct && readValues_) {
            // The thread kept the values of as many wanted rows as the store had slots left
            // when it started; no more can be stored now.
            const auto wanted = static_cast<std::size_t>(std::ranges::count_if(
                result.Rows, [](const detail::AheadRow& row) { return row.Wanted; }));
            const auto slotsLeft = static_cast<std::size_t>(store_.Capacity() - stored_);
            if (std::min(wanted, slotsLeft) * width > result.Values.size()) return false;
        }
        std::size_t kept = 0;  // wanted rows whose values the result holds
        // A row of the same day as the row before hands on that row's day text: the same
        // characters, already read on this core, where its own would come from memory (the
        // second thread read them).
        std::string_view previousDay;
        for (const detail::AheadRow& ahead_row : result.Rows) {
            if (ahead_row.StartsStatement) {
                ++summary.Statements;
                statementRows_ = 0;
            }
            ++summary.RowsRead;
            ++statementRows_;
            const std::string_view datePiece =
                text_.substr(ahead_row.TextStart + ahead_row.DateOffset, ahead_row.DateLength);
            ParsedRow row;
            row.HasDate = ahead_row.HasDate;
            if (row.HasDate) row.DatePiece = datePiece;
            const std::string_view day = ahead_row.SameDayAsBefore ? previousDay : DayText(row);
            previousDay = day;
            listener_.OnRowRead(summary.RowsRead,
                                text_.substr(ahead_row.TextStart, ahead_row.TextLength), day);
            RowFate fate = allDays_ ? RowFate::LeftOutByRowFilter : RowFate::OtherDay;
            if (ahead_row.Wanted) {
                if (stored_ >= store_.Capacity()) {
                    ++summary.RowsDropped;
                    fate = RowFate::PastCapacity;
                } else {
                    if (!ahead.Direct) {
                        if (readValues_) {
                            std::copy_n(
                                result.Values.begin() + static_cast<std::ptrdiff_t>(kept * width),
                                width, store_.MutableValues(stored_ + 1).begin());
                            ++kept;
                        }
                        Commit(row);
                    } else {
                        ++stored_;  // values and timestamp are in place
                    }
                    fate = RowFate::Stored;
                }
            }
            listener_.OnRowFate(summary.RowsRead, fate, fate == RowFate::Stored ? stored_ : 0);
        }
        return true;
    }

    // Whether the store is a window (RecordStore(profile, slotsHeld)), whose slots must be
    // written one after the other.
    bool StoreIsWindow() const { return store_.SlotsHeld() < store_.Capacity(); }

    // Whether rows may be read ahead. Into a window, an all-days load reads alone: whoever
    // takes the records as they are stored (a CSV stream) keeps the other core busy, and the
    // thread would keep the values of about every row it reads in memory of its own. A one-day
    // load keeps only its day's rows, and mostly skips the others.
    bool MayReadAhead() const { return !StoreIsWindow() || !allDays_; }

    // In an all-days load without a RowFilter: the rows so far that were stored or would have
    // been but for the capacity.
    std::int64_t WantedSoFar(const LoadSummary& summary) const {
        return stored_ + summary.RowsDropped;
    }

    // The values of the slot the next stored row goes to, or a scratch record once the store
    // is full (such rows are still parsed: the row filter and the day need their values).
    std::span<double> NextSlotValues() {
        if (stored_ < store_.Capacity()) return store_.MutableValues(stored_ + 1);
        return scratch_;
    }

    // In a one-day load: cuts out the row whose "(" is at `open` when it is a well-formed row
    // of another day, as ParseRow would cut it, without reading its values (most rows of such
    // a load are left out, and reading their numbers was most of its time). Returns where the
    // row ends; npos, touching nothing, for any other row.
    std::size_t SkipRowOfOtherDay(std::size_t open, ParsedRow& row) const {
        if (allDays_) return std::string_view::npos;
        // A row of the day, by the look of its date, goes to the full reader at once.
        ParsedRow peeked;
        peeked.DatePiece = detail::PeekDateValue(text_, open, profile_.DateColumn);
        peeked.HasDate = !peeked.DatePiece.empty();
        if (peeked.HasDate && DayText(peeked) == dayFilter_) return std::string_view::npos;
        detail::CommonRow shape;
        if (!detail::ScanRowShape(text_, open, profile_.DateColumn, shape)) {
            return std::string_view::npos;
        }
        ParsedRow skipped;
        if (shape.HasDate) {
            skipped.DatePiece = text_.substr(shape.DateStart, shape.DateEnd - shape.DateStart);
            skipped.HasDate = true;
        }
        if (DayText(skipped) == dayFilter_) return std::string_view::npos;
        row = skipped;
        return FinishRow(open + 1, shape.End, row);
    }

    // Parses the row whose "(" is at `open`, writing its values into `values` (every value the
    // row does not reach becomes 0; none of them for a row ScanRowShape cuts out when values
    // are read from the row texts). A well-formed row returns the position after its ")"; its
    // text runs to a directly following "," or ";". A malformed row returns where the parse
    // goes on (ResumeAfterFault).
    std::size_t ParseRow(std::size_t open, std::span<double> values, ParsedRow& row) {
        const std::size_t rowStart = open + 1;
        detail::CommonRow common;
        if (readValues_ ? detail::ParseCommonRow(text_, open, values, profile_.DateColumn, common)
                        : detail::ScanRowShape(text_, open, profile_.DateColumn, common)) {
            if (common.HasDate) {
                row.DatePiece = text_.substr(common.DateStart, common.DateEnd - common.DateStart);
                row.HasDate = true;
            }
            row.ValueCount = common.ValueCount;
            return FinishRow(rowStart, common.End, row);
        }
        const std::size_t width = values.size();
        const std::size_t dateColumn = static_cast<std::size_t>(profile_.DateColumn);
        std::size_t p = rowStart;
        for (std::size_t column = 0;; ++column) {
            const std::size_t valueStart = p;
            std::size_t numberLength = 0;
            if (column < width) {
                const NumberReading number =
                    detail::ScanNumber(text_.data() + p, text_.data() + text_.size());
                values[column] = number.Value;
                numberLength = number.Consumed;
            }
            const ValueScan scan = ScanValue(valueStart, numberLength);
            if (column == dateColumn) {
                row.DatePiece = text_.substr(valueStart, scan.At - valueStart);
                row.HasDate = true;
            }
            if (scan.Stop == ValueStop::Comma) {
                p = scan.At + 1;
                continue;
            }
            if (scan.Stop != ValueStop::CloseParen) {
                return ResumeAfterFault(open, valueStart, scan, row);
            }
            for (std::size_t i = column + 1; i < width; ++i) values[i] = 0.0;
            row.ValueCount = column + 1;
            return FinishRow(rowStart, scan.At + 1, row);
        }
    }

    // Sets the text of the well-formed row that starts at `rowStart` and whose ")" ends just
    // before `p`: it runs to a directly following "," or ";". Returns `p`: the statement loop
    // consumes the separator.
    std::size_t FinishRow(std::size_t rowStart, std::size_t p, ParsedRow& row) const {
        const bool separatorFollows = p < text_.size() && (text_[p] == ',' || text_[p] == ';');
        row.Text = text_.substr(rowStart, p + (separatorFollows ? 1 : 0) - rowStart);
        return p;
    }

    // Scans one value from `p`, whose first `numberLength` characters (blanks and a number)
    // the number reader has already taken.
    ValueScan ScanValue(std::size_t p, std::size_t numberLength) const {
        const std::size_t end = text_.size();
        if (numberLength > 0) {
            p = SkipBare(p + numberLength);
        } else {
            p = SkipBlanks(p);
            if (p < end && text_[p] == '(') return {ValueStop::NewRow, p};
            bool quoted = p < end && text_[p] == '\'';
            if (!quoted && p < end && IsWordStart(text_[p])) {
                p = SkipBlanks(SkipBare(p));
                quoted = p < end && text_[p] == '\'';
            } else if (!quoted) {
                p = SkipBare(p);
            }
            if (quoted) {
                bool closed = false;
                p = SkipQuotedText(p + 1, closed);
                if (!closed) return {ValueStop::CutOff, p, true};
            }
        }
        p = SkipBlanks(p);
        if (p == end || text_[p] == '\n') return {ValueStop::CutOff, p};
        if (text_[p] == ',') return {ValueStop::Comma, p};
        if (text_[p] == ')') return {ValueStop::CloseParen, p};
        return {ValueStop::Stray, p};
    }

    std::size_t SkipBlanks(std::size_t p) const {
        while (p < text_.size() && IsBlank(text_[p])) ++p;
        return p;
    }

    std::size_t SkipBare(std::size_t p) const {
        while (p < text_.size() && detail::IsBareValueChar(text_[p])) ++p;
        return p;
    }

    // Moves past quoted text whose first character is at `p`: to just after its closing quote
    // (`closed` true), or to the line break or the end of the text that cuts it off. \x and ''
    // are escapes.
    std::size_t SkipQuotedText(std::size_t p, bool& closed) const {
        const std::size_t end = text_.size();
        closed = false;
        while (p < end) {
            const char c = text_[p];
            if (c == '\n') return p;
            if (c == '\\') {
                if (p + 1 == end || text_[p + 1] == '\n') return p + 1;
                p += 2;
            } else if (c == '\'') {
                if (p + 1 < end && text_[p + 1] == '\'') {
                    p += 2;
                } else {
                    closed = true;
                    return p + 1;
                }
            } else {
                ++p;
            }
        }
        return end;
    }

    // Ends the malformed row whose "(" is at `open` and whose value starting at `valueStart`
    // went wrong as `scan` says; sets its text and returns where the parse goes on:
    //  - a "(" in place of a value ends the row before it, and starts the next row;
    //  - a row that starts its line (the row-per-line layout) ends with its line; the next
    //    row is the next line that starts with "(" (NextRowLine);
    //  - a row of a one-line statement ends at the first "),(" after the start of the value,
    //    which starts the next row; without one before the statement's end (StatementEnd),
    //    the statement ends.
    // A row's text never holds a line break: it stops before the first one. Every search
    // runs forward from the fault, and never again over text it passed, so that a long line
    // full of faults still loads in linear time.
    std::size_t ResumeAfterFault(std::size_t open, std::size_t valueStart, const ValueScan& scan,
                                 ParsedRow& row) {
        // Cut off by the end of a piece, not by the end of the text: the row goes on there.
        if (scan.Stop == ValueStop::CutOff && scan.At == text_.size() && textGoesOn_) {
            throw NeedMoreText{open};
        }
        const std::size_t rowStart = open + 1;
        row.Malformed = true;
        if (scan.Stop == ValueStop::NewRow) {
            row.Text = text_.substr(rowStart, scan.At - rowStart);
            return scan.At;
        }
        const bool rowPerLine = StartsItsLine(open);
        const std::size_t lineEnd = rowPerLine ? LineEnd(scan.At) : SeparatorOrLineEnd(valueStart);
        // The row's line, or its "),(", lies past the piece.
        if (lineEnd == text_.size() && textGoesOn_) throw NeedMoreText{open};
        if (!rowPerLine && lineEnd < text_.size() && text_[lineEnd] == ')') {
            const std::size_t next = lineEnd + kRowSeparator.size() - 1;
            row.Text = text_.substr(rowStart, next - rowStart);  // to the "," of the "),("
            return next;
        }
        row.Text = WithoutTrailingCr(text_.substr(rowStart, lineEnd - rowStart));
        // The ";" that ends the faulty row's line ends its statement, unless it stands in a
        // quoted text that the line break cut off.
        const bool lineEndsStatement =
            !scan.InQuotes && EndsWithSemicolon(text_.substr(open, lineEnd - open));
        if (rowPerLine) {
            bool closed = true;
            const std::size_t next =
                lineEndsStatement ? std::string_view::npos : NextRowLine(open, lineEnd, closed);
            row.StatementGoesOn = next != std::string_view::npos;
            row.StatementClosed = closed;
            return row.StatementGoesOn ? next : lineEnd;
        }
        bool closed = true;
        const std::size_t statementEnd =
            lineEndsStatement ? lineEnd : StatementEnd(open, lineEnd, closed);
        const std::size_t separator = text_.substr(0, statementEnd).find(kRowSeparator, lineEnd);
        if (separator == std::string_view::npos) {
            row.StatementGoesOn = false;
            row.StatementClosed = closed;
            return statementEnd;
        }
        return separator + kRowSeparator.size() - 1;
    }

    // The position of the line break that ends the line holding `p`, or the end of the text.
    std::size_t LineEnd(std::size_t p) const { return std::min(text_.find('\n', p), text_.size()); }

    // The first "),(" from `p` on its line, or the line's end (a line break or the text's end).
    std::size_t SeparatorOrLineEnd(std::size_t p) const {
        for (;;) {
            p = text_.find_first_of(")\n", p);
            if (p == std::string_view::npos) return text_.size();
            if (text_[p] == '\n' || text_.substr(p, kRowSeparator.size()) == kRowSeparator) {
                return p;
            }
            ++p;
        }
    }

    // Whether only blanks stand between the start of its line and `p`.
    bool StartsItsLine(std::size_t p) const {
        while (p > 0 && (text_[p - 1] == ' ' || text_[p - 1] == '\t')) --p;
        return p == 0 ? textStartsLine_ : text_[p - 1] == '\n';
    }

    // Whether a line after a faulty row ends the statement: it ends with ";" or holds a
    // statement head.
    bool EndsStatement(std::string_view line) const {
        return EndsWithSemicolon(line) || heads_.LineHoldsHead(line);
    }

    // The "(" of the first line after the line break at `lineBreak` that starts with one, or
    // npos when the statement ends first (EndsStatement), `closed` telling whether with a
    // ";", or when the text ends (not closed). Throws NeedMoreText from the malformed row at
    // `open` when a piece's end comes first.
    std::size_t NextRowLine(std::size_t open, std::size_t lineBreak, bool& closed) const {
        while (lineBreak < text_.size()) {
            const std::size_t lineStart = lineBreak + 1;
            lineBreak = LineEnd(lineStart);
            if (lineBreak == text_.size() && textGoesOn_) throw NeedMoreText{open};
            const std::string_view line = text_.substr(lineStart, lineBreak - lineStart);
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] == '(') return lineStart + first;
            if (EndsStatement(line)) {
                closed = EndsWithSemicolon(line);
                return std::string_view::npos;
            }
        }
        if (textGoesOn_) throw NeedMoreText{open};
        closed = false;
        return std::string_view::npos;
    }

    // Where a one-line statement broken at the line break `lineBreak` ends: at the end of the
    // first later line that ends with ";" (`closed`), before a line that holds a statement
    // prefix, or at the end of the text. Remembers its last answer, which holds for every line
    // break from the one it was asked for up to the answer. Throws NeedMoreText from the
    // malformed row at `open` when a piece's end comes first.
    std::size_t StatementEnd(std::size_t open, std::size_t lineBreak, bool& closed) {
        if (lineBreak < statementEndFrom_ || lineBreak >= statementEnd_) {
            statementEndFrom_ = lineBreak;
            statementEnd_ = FindStatementEnd(lineBreak, statementEndClosed_);
        }
        if (statementEnd_ == text_.size() && textGoesOn_) throw NeedMoreText{open};
        closed = statementEndClosed_;
        return statementEnd_;
    }

    std::size_t FindStatementEnd(std::size_t lineBreak, bool& closed) const {
        while (lineBreak < text_.size()) {
            const std::size_t lineStart = lineBreak + 1;
            lineBreak = LineEnd(lineStart);
            const std::string_view line = text_.substr(lineStart, lineBreak - lineStart);
            closed = false;
            if (heads_.LineHoldsHead(line)) return lineStart;
            closed = true;
            if (EndsWithSemicolon(line)) return lineBreak;
        }
        closed = false;
        return text_.size();
    }

    static bool EndsWithSemicolon(std::string_view line) {
        const std::size_t last = line.find_last_not_of(" \t\r");
        return last != std::string_view::npos && line[last] == ';';
    }

    static std::string_view WithoutTrailingCr(std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    }

    static std::string_view DayText(const ParsedRow& row) {
        if (!row.HasDate || row.DatePiece.size() < 2) return {};
        return row.DatePiece.substr(1, 10);
    }

    // What becomes of a well-formed row; counts the rows past the capacity.
    RowFate Decide(std::span<const double> values, std::string_view day,
                   LoadSummary& summary) const {
        if (!allDays_) {
            if (day != dayFilter_) return RowFate::OtherDay;
        } else if (profile_.RowFilter) {
            const auto index = static_cast<std::size_t>(profile_.RowFilter->ValueIndex);
            if (index < values.size() && !profile_.RowFilter->Accepts(values[index])) {
                return RowFate::LeftOutByRowFilter;
            }
        }
        if (stored_ >= store_.Capacity()) {
            ++summary.RowsDropped;
            return RowFate::PastCapacity;
        }
        return RowFate::Stored;
    }

    // Stores the row whose values are already in the next slot: gives it its timestamp.
    void Commit(const ParsedRow& row) {
        ++stored_;
        char timestamp[RecordStore::kMaxTimestampLength];
        store_.SetTimestamp(stored_, row.HasDate ? detail::TimestampOf(row.DatePiece, timestamp)
                                                 : std::string_view{});
    }

    // An empty row, "()" or "(" blanks ")", whose "(" is at `open`: a row without values can't
    // be a record, so it is malformed, and the statement goes on after it as after a
    // well-formed row. Returns where the parse goes on; npos, touching nothing, for any other
    // row.
    std::size_t ParseEmptyRow(std::size_t open, ParsedRow& row) const {
        const std::size_t close = SkipBlanks(open + 1);
        if (close == text_.size() || text_[close] != ')') return std::string_view::npos;
        const std::size_t after = SkipSpaces(close + 1);
        if (after == text_.size() && textGoesOn_) throw NeedMoreText{open};
        FinishRow(open + 1, close + 1, row);
        row.Malformed = true;
        if (after < text_.size() && text_[after] == ',') return after + 1;
        row.StatementGoesOn = false;
        row.StatementClosed = after < text_.size() && text_[after] == ';';
        return row.StatementClosed ? after + 1 : after;
    }

    const TelemetryProfile& profile_;
    RecordStore& store_;
    std::string_view text_;
    // The text is a piece of the file that more text follows (LoadSqlDumpInPieces).
    bool textGoesOn_ = false;
    // The text starts a line of the file: its start, or just after a line break.
    bool textStartsLine_ = true;
    bool allDays_;
    std::string_view dayFilter_;
    LoadListener& listener_;
    // Whether the values of rows that ScanRowShape cuts out are read (LoadOptions).
    bool readValues_;
    detail::StatementHeads heads_;
    std::vector<double> scratch_;
    int usableCores_;
    int stored_ = 0;
    // Rows read of the statement the parse is in.
    std::int64_t statementRows_ = 0;
    // StatementEnd's last question and answer.
    std::size_t statementEndFrom_ = 0;
    std::size_t statementEnd_ = 0;
    bool statementEndClosed_ = false;
    // No read ahead starts at a row before this (StartReadAhead).
    std::size_t noReadAheadBefore_ = 0;
    // The rows read ahead on a second thread, if any. Last, so that its thread is joined
    // before anything it reads goes.
    std::unique_ptr<ReadAhead> ahead_;
};

// Loads `text`. A non-empty `readError` marks a file that could not be read, whatever the text.
LoadSummary LoadText(const TelemetryProfile& profile, RecordStore& store,
                     std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                     LoadListener& listener, const LoadOptions& options = {},
                     std::string_view readError = {}) {
    LoadSummary summary;
    summary.FileRead = text->WasRead() && readError.empty();
    summary.ReadError = readError.empty() ? text->Error() : std::string(readError);
    summary.FileChanged = text->ChangedWhileRead();
    summary.Text = std::move(text);
    StatementParser(profile, store, dayFilter, listener, options)
        .Run(summary.Text->View(), summary);
    listener.OnLoadFinished(summary);
    return summary;
}

}  // namespace

LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener) {
    return LoadSqlDump(profile, store, path, dayFilter, listener, LoadOptions{});
}

LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter, LoadListener& listener,
                        const LoadOptions& options) {
    listener.OnLoadStarted();
    std::shared_ptr<const DumpText> text;
    try {
        text = DumpText::ReadFile(path);
    } catch (const std::bad_alloc&) {
        // The file's text is gone with the failed allocation: load an empty one instead.
        return LoadText(profile, store, DumpText::FromString({}), dayFilter, listener, options,
                        kTooLargeForMemory);
    }
    return LoadText(profile, store, std::move(text), dayFilter, listener, options);
}

LoadSummary LoadSqlDumpInPieces(const TelemetryProfile& profile, RecordStore& store,
                                const std::string& path, std::string_view dayFilter,
                                LoadListener& listener, const LoadOptions& options) {
    return detail::LoadSqlDumpInPiecesOf(profile, store, path, dayFilter, listener, options,
                                         detail::DumpPieceReader::kPieceBytes);
}

LoadSummary detail::LoadSqlDumpInPiecesOf(const TelemetryProfile& profile, RecordStore& store,
                                          const std::string& path, std::string_view dayFilter,
                                          LoadListener& listener, const LoadOptions& options,
                                          std::size_t pieceBytes) {
    listener.OnLoadStarted();
    LoadSummary summary;
    detail::DumpPieceReader reader(path, pieceBytes);
    if (!reader.IsOpen()) {
        summary.ReadError = reader.Error();
        store.SetRecordCount(0);
    } else {
        summary.FileRead = true;
        StatementParser(profile, store, dayFilter, listener, options).RunPieces(reader, summary);
        summary.FileChanged = summary.FileRead && reader.ChangedSinceOpened();
    }
    listener.OnLoadFinished(summary);
    return summary;
}

LoadSummary LoadSqlDumpText(const TelemetryProfile& profile, RecordStore& store,
                            std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                            LoadListener& listener, const LoadOptions& options) {
    listener.OnLoadStarted();
    return LoadText(profile, store, std::move(text), dayFilter, listener, options);
}

}  // namespace kelvra
