#include "load/statement_loop.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace kelvra::detail {

StatementLoop::StatementLoop(const TelemetryProfile& profile, RecordStore& store,
                             std::string_view dayFilter, LoadListener& listener,
                             const LoadOptions& options)
    : profile_(profile),
      store_(store),
      allDays_(dayFilter == kAllDays),
      dayFilter_(dayFilter),
      listener_(listener),
      readValues_(!options.ValuesReadFromRowTexts || profile.RowFilter),
      heads_(profile),
      grammar_(profile, heads_),
      scratch_(static_cast<std::size_t>(profile.RecordWidth)) {}

StatementLoop::~StatementLoop() = default;

void StatementLoop::Run(std::string_view text, LoadSummary& summary) {
    Guarded(summary, [&] {
        BeginText({text, false, true});
        ParseStatements(0, summary);
    });
}

void StatementLoop::RunPieces(DumpPieceReader& reader, PieceListener& pieces,
                              LoadSummary& summary) {
    Guarded(summary, [&] {
        bool inStatement = false;
        std::size_t keepFrom = 0;
        for (;;) {
            const std::shared_ptr<const DumpText> piece = reader.Next(keepFrom);
            pieces.OnTextPiece(piece);
            BeginText({piece->View(), !reader.AtEnd(), reader.StartsLine()});
            keepFrom = ReadOn(0, inStatement, summary);
            if (reader.AtEnd()) break;
        }
    });
}

void StatementLoop::RunUnpacking(UnpackingText& unpacking, LoadSummary& summary) {
    Guarded(summary, [&] {
        bool inStatement = false;
        std::size_t goOnFrom = 0;
        std::size_t size = 0;
        for (;;) {
            size = unpacking.WaitBeyond(size);
            const bool ended = unpacking.Ended();
            // Every row before `goOnFrom` is read, so the loop starts anew on the longer text;
            // positions stay where they were, and so do the rows it has handed out.
            BeginText({std::string_view(unpacking.Data(), size), !ended, true});
            readAheadAllowed_ = ended;
            goOnFrom = ReadOn(goOnFrom, inStatement, summary);
            if (ended) break;
        }
    });
}

// Runs `read`, a load's reading, then ends the load. Memory that runs out ends it as a file
// too large for memory, a file that can't be read on as unread, with the reason; the rows
// stored so far stay.
template <class Read>
void StatementLoop::Guarded(LoadSummary& summary, Read read) {
    try {
        read();
    } catch (const std::bad_alloc&) {
        summary.FileRead = false;
        summary.ReadError = kTooLargeForMemory;
    } catch (const std::system_error& error) {
        summary.FileRead = false;
        summary.ReadError = std::generic_category().message(error.code().value());
    }
    End(summary);
}

// Reads on in the text begun last, from `from`, inside a statement when `inStatement` says so,
// up to where the text ends. Returns where the next text, which goes on from this one, must
// take up the reading, and sets `inStatement` to whether that is inside a statement.
std::size_t StatementLoop::ReadOn(std::size_t from, bool& inStatement, LoadSummary& summary) {
    try {
        const std::size_t searchFrom = inStatement ? ParseStatement(from, summary) : from;
        inStatement = false;
        return KeptForNextStatement(ParseStatements(searchFrom, summary));
    } catch (const NeedMoreText& more) {
        // A read ahead reads the text that ends here: it goes with it.
        ahead_.reset();
        inStatement = true;
        return more.KeepFrom;
    }
}

void StatementLoop::BeginText(const RowText& text) {
    grammar_.BeginText(text);
    heads_.BeginText();
    noReadAheadBefore_ = 0;
}

void StatementLoop::End(LoadSummary& summary) {
    // A read ahead that the loop never came to: its rows are none of the table's.
    ahead_.reset();
    summary.RowsStored = stored_;
    store_.SetRecordCount(stored_);
}

// Parses every statement of the table from `position` on; returns where the search for the
// next one started, after the last statement found.
std::size_t StatementLoop::ParseStatements(std::size_t position, LoadSummary& summary) {
    for (;;) {
        const std::optional<StatementHead> head = heads_.Next(
            grammar_.Text(), position, grammar_.StartsItsLine(position), grammar_.TextGoesOn());
        if (!head) return position;
        ++summary.Statements;
        statementRows_ = 0;
        NoteColumns(*head, summary);
        position = ParseStatement(head->RowsFrom, summary);
    }
}

// What of a piece the next one must start with, when this one's parse ended outside a
// statement at `searchEnd`: the last characters, which may hold the start of a statement
// prefix, and the last line when it began so near the end that it may hold the start of a
// head.
std::size_t StatementLoop::KeptForNextStatement(std::size_t searchEnd) const {
    const std::string_view text = grammar_.Text();
    const std::size_t partial = profile_.StatementPrefix.size() - 1;
    std::size_t keep = text.size() - std::min(text.size(), partial);
    const std::size_t lineBreak = text.rfind('\n');
    const std::size_t lastLine = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    if (lastLine + kLongestHead >= text.size() && (lastLine > 0 || grammar_.StartsItsLine(0))) {
        keep = std::min(keep, lastLine);
    }
    return std::max(searchEnd, keep);
}

// Counts a statement whose column list names another number of columns than the table has:
// its values are read by position all the same.
void StatementLoop::NoteColumns(const StatementHead& head, LoadSummary& summary) const {
    if (head.ColumnsNamed < 0 || head.ColumnsNamed == profile_.RecordWidth) return;
    if (summary.StatementsNamingOtherColumns++ == 0) summary.OtherColumnsNamed = head.ColumnsNamed;
}

// Counts a stored row whose number of values is not the table's.
void StatementLoop::NoteWidth(const ParsedRow& row, LoadSummary& summary) const {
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

// Notes how the statement that the loop is in ended: with its ";" (`closed`) or not. A head
// followed by nothing like a row counts only at the end of the text: such a head inside
// another table's quoted text is no statement cut short.
void StatementLoop::EndStatement(bool closed, bool atEndOfText, LoadSummary& summary) {
    if (closed || (statementRows_ == 0 && !atEndOfText)) return;
    if (summary.StatementsCutShort++ == 0) summary.LastRowBeforeCutShort = summary.RowsRead;
}

// Parses the rows that follow a statement head at `p` (or, in the next piece, the rows that go
// on); returns where the statement ends.
std::size_t StatementLoop::ParseStatement(std::size_t p, LoadSummary& summary) {
    const std::string_view text = grammar_.Text();
    const std::size_t end = text.size();
    while (p < end && IsBlankOrLineBreak(text[p])) ++p;
    // A read ahead goes on over the statements that follow straight away: it may have started
    // in an earlier one. One that found no place to start is let go here, and no other starts
    // in the span it looked at.
    if (ahead_ && ahead_->FoundNoStart()) {
        noReadAheadBefore_ = std::max(noReadAheadBefore_, ahead_->SpanEnd());
        ahead_.reset();
    }
    if (!ahead_ && readAheadAllowed_) {
        ahead_ = ReadAhead::Start(AheadSetup(), p, Progress(summary), noReadAheadBefore_);
    }
    for (;;) {
        while (p < end && IsBlankOrLineBreak(text[p])) ++p;
        if (p == end && grammar_.TextGoesOn()) throw NeedMoreText{end};
        if (p == end || text[p] != '(') {
            EndStatement(false, p == end, summary);
            return p;
        }
        // Where the rows read ahead begin, or before a slot they may have taken: meet the
        // thread (parallel_parse.h), take its rows over when they can be used, and read on
        // after them; what is left of a long run is shared again from there.
        if (ahead_ && ahead_->MustMeet(p, Progress(summary))) {
            const std::unique_ptr<ReadAhead> met = std::move(ahead_);
            const AheadResult* rows = met->Meet(p, Progress(summary));
            if (rows != nullptr) {
                TakeOver(*rows, met->Direct(), summary);
                if (rows->StatementEnded) {
                    const std::size_t stop = rows->Stop;
                    EndStatement(stop > 0 && text[stop - 1] == ';', stop == end, summary);
                    return stop;
                }
                p = rows->Stop;
            }
            ahead_ = ReadAhead::Start(AheadSetup(), p, Progress(summary), noReadAheadBefore_);
            if (rows != nullptr) continue;
        }

        const std::size_t open = p;
        std::span<double> values = NextSlotValues();
        ParsedRow row;
        std::size_t afterRow = grammar_.ParseEmptyRow(open, row);
        if (afterRow == std::string_view::npos && !allDays_) {
            afterRow = grammar_.SkipRowOfDayOtherThan(open, dayFilter_, row);
        }
        if (afterRow == std::string_view::npos) {
            afterRow = grammar_.ParseRow(open, values, readValues_, row);
        }
        p = afterRow;
        // A row is taken whole, with what follows it: "," or ";" after blanks.
        if (!row.Malformed && grammar_.TextGoesOn() && grammar_.SkipSpaces(p) == end) {
            throw NeedMoreText{open};
        }
        ++summary.RowsRead;
        ++statementRows_;
        const std::string_view day = row.Day();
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

        p = grammar_.SkipSpaces(p);
        if (p < end && text[p] == ',') {
            ++p;
            continue;
        }
        const bool closed = p < end && text[p] == ';';
        if (closed) ++p;
        EndStatement(closed, p == end, summary);
        return p;
    }
}

// Reports the rows read ahead, in order, and stores those wanted, as the rows read here would
// have been.
void StatementLoop::TakeOver(const AheadResult& rows, bool direct, LoadSummary& summary) {
    const std::string_view text = grammar_.Text();
    const auto width = static_cast<std::size_t>(store_.RecordWidth());
    std::size_t kept = 0;  // wanted rows whose values the result holds
    // A row of the same day as the row before hands on that row's day text: the same
    // characters, already read on this core, where its own would come from memory (the second
    // thread read them).
    std::string_view previousDay;
    for (const AheadRow& aheadRow : rows.Rows) {
        if (aheadRow.StartsStatement) {
            ++summary.Statements;
            statementRows_ = 0;
        }
        ++summary.RowsRead;
        ++statementRows_;
        ParsedRow row;
        row.HasDate = aheadRow.HasDate;
        if (row.HasDate) {
            row.DatePiece =
                text.substr(aheadRow.TextStart + aheadRow.DateOffset, aheadRow.DateLength);
        }
        const std::string_view day = aheadRow.SameDayAsBefore ? previousDay : row.Day();
        previousDay = day;
        listener_.OnRowRead(summary.RowsRead, text.substr(aheadRow.TextStart, aheadRow.TextLength),
                            day);
        RowFate fate = allDays_ ? RowFate::LeftOutByRowFilter : RowFate::OtherDay;
        if (aheadRow.Wanted) {
            if (stored_ >= store_.Capacity()) {
                ++summary.RowsDropped;
                fate = RowFate::PastCapacity;
            } else {
                if (direct) {
                    ++stored_;  // values and timestamp are in place
                } else {
                    if (readValues_) {
                        std::copy_n(rows.Values.begin() + static_cast<std::ptrdiff_t>(kept * width),
                                    width, store_.MutableValues(stored_ + 1).begin());
                        ++kept;
                    }
                    Commit(row);
                }
                fate = RowFate::Stored;
            }
        }
        listener_.OnRowFate(summary.RowsRead, fate, fate == RowFate::Stored ? stored_ : 0);
    }
}

// What becomes of a well-formed row; counts the rows past the capacity.
RowFate StatementLoop::Decide(std::span<const double> values, std::string_view day,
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
void StatementLoop::Commit(const ParsedRow& row) {
    ++stored_;
    char timestamp[RecordStore::kMaxTimestampLength];
    store_.SetTimestamp(stored_,
                        row.HasDate ? TimestampOf(row.DatePiece, timestamp) : std::string_view{});
}

// The values of the slot the next stored row goes to, or a scratch record once the store is
// full.
std::span<double> StatementLoop::NextSlotValues() {
    if (stored_ < store_.Capacity()) return store_.MutableValues(stored_ + 1);
    return scratch_;
}

LoopProgress StatementLoop::Progress(const LoadSummary& summary) const {
    return {stored_, stored_ + summary.RowsDropped};
}

ReadAheadSetup StatementLoop::AheadSetup() const {
    return {&profile_, &heads_, &store_, grammar_.Text(), dayFilter_, allDays_, readValues_};
}

}  // namespace kelvra::detail
