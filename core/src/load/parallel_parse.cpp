#include "load/parallel_parse.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <system_error>

#include "load/readers/common_row_parser.h"
#include "load/readers/row_shape.h"
#include "load/row_grammar.h"
#include "system/usable_cores.h"

namespace kelvra::detail {
namespace {

// How far the run of the table's statements is followed, to bound the rows read ahead to it.
constexpr std::size_t kStatementSearchBytes = std::size_t{8} << 20;
// A longer run is shared in windows of this size, one after the other, so that the rows noted
// down ahead stay few however long the statement (a dump of one huge statement).
constexpr std::size_t kReadAheadWindowBytes = std::size_t{64} << 20;
// Direct, the thread counts the row starts before its start first: it takes this share of the
// span rather than half, so that both threads come to its start about together.
constexpr std::size_t kDirectSharePercent = 43;
// The longest row an AheadRow notes down.
constexpr std::size_t kMaxRowLength = std::numeric_limits<std::uint32_t>::max();

// Whether the row whose "(" is at `open` holds nothing but blanks.
bool IsEmptyRow(std::string_view text, std::size_t open) {
    std::size_t p = open + 1;
    while (p < text.size() && IsRowBlank(text[p])) ++p;
    return p < text.size() && text[p] == ')';
}

// Whether the row whose parts are `row` is of the day `dayFilter`: the rows a one-day load
// keeps.
bool IsOfDay(std::string_view text, const CommonRow& row, std::string_view dayFilter) {
    return row.HasDate &&
           DayOfDate(text.substr(row.DateStart, row.DateEnd - row.DateStart)) == dayFilter;
}

// The first row start (RowStartAfter) whose ")" stands at or after `from`, before `limit`;
// npos when there is none.
std::size_t FindRowStart(std::string_view text, std::size_t from, std::size_t limit,
                         const StatementHeads& heads) {
    limit = std::min(limit, text.size());
    while (from < limit) {
        const void* found = std::memchr(text.data() + from, ')', limit - from);
        if (found == nullptr) return std::string_view::npos;
        const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::size_t start = RowStartAfter(text, close, heads);
        if (start != std::string_view::npos) return start;
        from = close + 1;
    }
    return std::string_view::npos;
}

// The row starts (RowStartAfter) in [from, to).
std::int64_t CountRowStarts(std::string_view text, std::size_t from, std::size_t to,
                            const StatementHeads& heads) {
    std::int64_t counted = 0;
    to = std::min(to, text.size());
    // Row starts are counted where their ")" stands.
    while (from < to) {
        const std::size_t start = FindRowStart(text, from, to, heads);
        if (start == std::string_view::npos || start >= to) break;
        ++counted;
        from = start;
    }
    return counted;
}

// Where the run of the table's statements that the row at `first` belongs to ends, as far as it
// is followed: at the first statement head, up to `searchEnd`, that does not follow the
// statement before straight away (NextStatementRow); `searchEnd` when the run goes on that far.
// Without any head up to `searchEnd`, the statement is taken to run to the end of the text. A
// head inside a quoted text only ends it sooner.
std::size_t StatementRunEnd(std::string_view text, const StatementHeads& heads, std::size_t first,
                            std::size_t searchEnd) {
    std::size_t from = first;
    for (;;) {
        const std::optional<StatementHead> head = heads.FindIn(text, from, searchEnd);
        if (!head) return from == first ? text.size() : searchEnd;
        // Back from the head over blanks and line breaks, a ";", blanks, to the ")" of the last
        // row before it.
        std::size_t before = head->Start;
        while (before > first && IsBlankOrLineBreak(text[before - 1])) --before;
        if (before <= first || text[before - 1] != ';') return head->Start;
        --before;
        while (before > first && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        if (before <= first || text[before - 1] != ')' ||
            RowStartAfter(text, before - 1, heads) == std::string_view::npos) {
            return head->Start;
        }
        from = head->RowsFrom;
    }
}

}  // namespace

std::size_t NextStatementRow(std::string_view text, std::size_t afterSemicolon,
                             const StatementHeads& heads, StatementHead* head) {
    std::size_t p = afterSemicolon;
    bool atLineStart = false;
    for (; p < text.size() && IsBlankOrLineBreak(text[p]); ++p) {
        if (text[p] == '\n') atLineStart = true;
    }
    const std::optional<StatementHead> found = heads.HeadAt(text, p, atLineStart);
    if (!found) return std::string_view::npos;
    if (head != nullptr) *head = *found;
    p = found->RowsFrom;
    while (p < text.size() && IsBlankOrLineBreak(text[p])) ++p;
    return p < text.size() && text[p] == '(' ? p : std::string_view::npos;
}

std::size_t RowStartAfter(std::string_view text, std::size_t close, const StatementHeads& heads) {
    std::size_t p = close + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == ';') return NextStatementRow(text, p + 1, heads);
    if (p >= text.size() || text[p] != ',') return std::string_view::npos;
    ++p;
    while (p < text.size() && IsBlankOrLineBreak(text[p])) ++p;
    return p < text.size() && text[p] == '(' ? p : std::string_view::npos;
}

std::unique_ptr<ReadAhead> ReadAhead::Start(const ReadAheadSetup& setup, std::size_t first,
                                            const LoopProgress& progress, std::size_t& noneBefore) {
    const std::string_view text = setup.Text;
    const RecordStore& store = *setup.Store;
    // Into a window, whose slots are taken in order, an all-days load reads alone: whoever takes
    // the records as they are stored (a CSV stream) keeps the other core busy, and the thread
    // would keep the values of about every row it reads. A one-day load keeps only its day's
    // rows, and mostly skips the others.
    const bool window = store.SlotsHeld() < store.Capacity();
    static const int usableCores = UsableCores();
    if (first >= text.size() || text[first] != '(' || usableCores < 2 || first < noneBefore ||
        (window && setup.AllDays)) {
        return nullptr;
    }
    // Rows too few to share start no thread: the run of statements is followed here as far as
    // the smallest size shared. Where it ends sooner, no thread is started before that end.
    const std::size_t smallEnd = std::min(text.size(), first + kReadAheadMinimumBytes);
    const std::size_t runEnd = StatementRunEnd(text, *setup.Heads, first, smallEnd);
    if (runEnd < smallEnd) {
        noneBefore = runEnd;
        return nullptr;
    }
    if (smallEnd - first < kReadAheadMinimumBytes) {
        noneBefore = text.size();
        return nullptr;
    }
    std::unique_ptr<ReadAhead> ahead(new ReadAhead(setup));
    ahead->direct_ = setup.AllDays && !setup.Profile->RowFilter;
    ahead->wantedBefore_ = progress.Wanted;
    ahead->slotsLeft_ = store.Capacity() - progress.Stored;
    try {
        ReadAhead& shared = *ahead;
        ahead->thread_ =
            std::jthread([&shared, first](std::stop_token stop) { shared.Run(first, stop); });
    } catch (const std::system_error&) {
        // No thread to be had: the loop reads alone, and does not follow the run of statements
        // again before each of them to ask for one.
        noneBefore = text.size();
        return nullptr;
    }
    return ahead;
}

ReadAhead::~ReadAhead() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

bool ReadAhead::FoundNoStart() const {
    return settled_.load() && start_.load(std::memory_order_relaxed) == std::string_view::npos;
}

bool ReadAhead::MustMeet(std::size_t p, const LoopProgress& progress) {
    if (!seenSettled_) {
        if (direct_) claimedSlot_.store(progress.Stored + 1);
        if (!settled_.load()) return false;
        seenSettled_ = true;
    }
    const std::size_t start = start_.load(std::memory_order_relaxed);
    if (start == std::string_view::npos) return false;
    if (p >= start) return true;
    // The slots up to WantedBefore + 1 + RowStartsBefore are the loop's; a row past them means
    // the count was wrong.
    if (!direct_ || progress.Stored >= setup_.Store->Capacity()) return false;
    return progress.Wanted + 1 > wantedBefore_ + 1 + rowStartsBefore_;
}

const AheadResult* ReadAhead::Meet(std::size_t p, const LoopProgress& progress) {
    thread_.request_stop();
    thread_.join();
    if (result_.Failed || p != start_.load(std::memory_order_relaxed)) return nullptr;
    if (direct_ && progress.Wanted != wantedBefore_ + 1 + rowStartsBefore_) return nullptr;
    if (!direct_ && setup_.ReadValues) {
        // The thread kept the values of as many wanted rows as the store had slots left when it
        // started; no more can be stored now.
        const auto width = static_cast<std::size_t>(setup_.Store->RecordWidth());
        const auto wanted = static_cast<std::size_t>(
            std::ranges::count_if(result_.Rows, [](const AheadRow& row) { return row.Wanted; }));
        const auto slotsLeft = static_cast<std::size_t>(setup_.Store->Capacity() - progress.Stored);
        if (std::min(wanted, slotsLeft) * width > result_.Values.size()) return nullptr;
    }
    return &result_;
}

// The thread's work: chooses where to start and, Direct, counts the row starts before it; then
// settles, and reads.
void ReadAhead::Run(std::size_t first, std::stop_token stop) {
    const Bounds bounds = Span(first);
    spanEnd_ = bounds.SpanEnd;
    std::optional<std::int64_t> base;
    if (bounds.Start != std::string_view::npos && direct_) {
        rowStartsBefore_ = CountRowStarts(setup_.Text, first, bounds.Start, *setup_.Heads);
        base = wantedBefore_ + 1 + rowStartsBefore_;
    }
    start_.store(bounds.Start, std::memory_order_relaxed);
    settled_.store(true);
    if (bounds.Start == std::string_view::npos) return;
    if (base && claimedSlot_.load() > *base) {
        result_.Failed = true;  // the loop has already written the thread's slots
        return;
    }
    result_ = ReadRows(bounds.Start, bounds.StopAt, base, stop);
}

// Where the thread reads from the row whose "(" at `first` is the first the loop has not read:
// from a row start about halfway to the end of the run of statements it belongs to, or to the
// end of a window of kReadAheadWindowBytes when the run goes on past it. No start when what is
// left is too small to share.
ReadAhead::Bounds ReadAhead::Span(std::size_t first) const {
    const std::string_view text = setup_.Text;
    // The rows read ahead should be the table's: the run of its statements bounds them. It is
    // followed nearby only, so that a dump of one huge statement is not searched to its end.
    std::size_t limit = StatementRunEnd(text, *setup_.Heads, first,
                                        std::min(text.size(), first + kStatementSearchBytes));
    Bounds bounds;
    if (limit - first > kReadAheadWindowBytes) {
        limit = first + kReadAheadWindowBytes;
        bounds.StopAt = limit;
    }
    bounds.SpanEnd = limit;
    if (limit - first < kReadAheadMinimumBytes) return bounds;
    const std::size_t share =
        direct_ ? (limit - first) * kDirectSharePercent / 100 : (limit - first) / 2;
    bounds.Start = FindRowStart(text, limit - share, limit, *setup_.Heads);
    return bounds;
}

// Reads rows from the "(" at `start` as the row grammar reads common rows, and on into the
// statements of the table that follow straight away and name no other number of columns than
// RecordWidth. With `directBase`, every wanted row k (from 1) goes straight into slot
// directBase + k of the store, timestamp included, while that slot exists; without it, the
// values of wanted rows 1 .. slotsLeft_ (the values read at all) go into the result's Values.
// It leaves to the loop the rows whose "(" stands at or after `stopAt`, all rows after the
// first kMaxRowsAhead, an empty row, a row of another number of values than RecordWidth that is
// not of another day, and a row after which the text ends before the next row or the
// statement's end, which may be a piece of a longer text.
AheadResult ReadAhead::ReadRows(std::size_t start, std::size_t stopAt,
                                std::optional<std::int64_t> directBase,
                                std::stop_token stop) const {
    const TelemetryProfile& profile = *setup_.Profile;
    RecordStore& store = *setup_.Store;
    const std::string_view text = setup_.Text;
    const std::int64_t valuesToKeep = setup_.ReadValues ? slotsLeft_ : 0;
    AheadResult result;
    try {
        const auto width = static_cast<std::size_t>(store.RecordWidth());
        std::vector<double> scratch(width);
        std::int64_t wanted = 0;  // wanted rows so far
        std::size_t p = start;
        std::optional<std::string_view> previousDay;
        // After the ";" of the statement before, when the row at `p` is the first of a
        // statement that this read came to.
        std::optional<std::size_t> statementBefore;
        // The rows so far, the loop to go on from the row at `p`, or from the end of the
        // statement before it when it starts a statement: the loop counts it then.
        const auto stopBefore = [&result, &statementBefore](std::size_t p) {
            result.Stop = statementBefore.value_or(p);
            result.StatementEnded = statementBefore.has_value();
        };
        for (;;) {
            if (stop.stop_requested() || p >= stopAt || result.Rows.size() >= kMaxRowsAhead ||
                IsEmptyRow(text, p)) {
                stopBefore(p);
                return result;
            }
            // Where the values of this row go: the next slot straight away, or the scratch
            // record, to be kept if the row is wanted.
            const std::int64_t slot = directBase ? *directBase + wanted + 1 : 0;
            std::span<double> values = directBase && slot <= store.Capacity()
                                           ? store.MutableValues(static_cast<int>(slot))
                                           : std::span<double>(scratch);
            // A row that a one-day load leaves out is only cut out, its values unread; a row of
            // the day, by the look of its date, goes to the full reader at once.
            CommonRow common;
            const bool otherDay =
                !setup_.AllDays &&
                DayOfDate(PeekDateValue(text, p, profile.DateColumn)) != setup_.DayFilter &&
                ScanRowShape(text, p, profile.DateColumn, common) &&
                !IsOfDay(text, common, setup_.DayFilter);
            const bool cutOut =
                otherDay ||
                (setup_.ReadValues ? ParseCommonRow(text, p, values, profile.DateColumn, common)
                                   : ScanRowShape(text, p, profile.DateColumn, common));
            if (!cutOut || (!otherDay && common.ValueCount != width)) {
                stopBefore(p);
                return result;
            }
            std::size_t q = common.End;
            const bool separatorFollows = q < text.size() && (text[q] == ',' || text[q] == ';');
            const std::size_t textLength = q + (separatorFollows ? 1 : 0) - (p + 1);
            if (textLength > kMaxRowLength) {  // too long to note down
                stopBefore(p);
                return result;
            }
            // The loop's separator: "," and blanks or line breaks before the next row, or the
            // statement's end. Where the text ends first, the row is left to the loop.
            while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
            const bool rowsGoOn = q < text.size() && text[q] == ',';
            if (rowsGoOn) {
                ++q;
                while (q < text.size() && IsBlankOrLineBreak(text[q])) ++q;
            }
            if (q == text.size()) {
                stopBefore(p);
                return result;
            }

            AheadRow row;
            row.StartsStatement = statementBefore.has_value();
            statementBefore.reset();
            row.TextStart = p + 1;
            row.TextLength = static_cast<std::uint32_t>(textLength);
            row.HasDate = common.HasDate;
            std::string_view datePiece;
            if (common.HasDate) {
                row.DateOffset = static_cast<std::uint32_t>(common.DateStart - row.TextStart);
                row.DateLength = static_cast<std::uint32_t>(common.DateEnd - common.DateStart);
                datePiece = text.substr(common.DateStart, row.DateLength);
            }
            const std::string_view day = DayOfDate(datePiece);
            row.SameDayAsBefore = previousDay == day;
            previousDay = day;
            if (!setup_.AllDays) {
                row.Wanted = IsOfDay(text, common, setup_.DayFilter);
            } else if (profile.RowFilter) {
                const auto index = static_cast<std::size_t>(profile.RowFilter->ValueIndex);
                row.Wanted = index >= width || profile.RowFilter->Accepts(values[index]);
            } else {
                row.Wanted = true;
            }
            if (row.Wanted) {
                ++wanted;
                if (directBase && slot <= store.Capacity()) {
                    char timestamp[RecordStore::kMaxTimestampLength];
                    store.SetTimestamp(
                        static_cast<int>(slot),
                        row.HasDate ? TimestampOf(datePiece, timestamp) : std::string_view{});
                } else if (!directBase && wanted <= valuesToKeep) {
                    result.Values.insert(result.Values.end(), scratch.begin(), scratch.end());
                }
            }
            result.Rows.push_back(row);

            if (rowsGoOn && text[q] == '(') {
                p = q;
                continue;
            }
            if (!rowsGoOn && text[q] == ';') {
                ++q;
                // On into the next statement of the table when it follows straight away, and
                // names no other number of columns (which the loop notes).
                StatementHead head;
                const std::size_t next = NextStatementRow(text, q, *setup_.Heads, &head);
                if (next != std::string_view::npos &&
                    (head.ColumnsNamed < 0 || head.ColumnsNamed == profile.RecordWidth)) {
                    statementBefore = q;
                    p = next;
                    continue;
                }
            }
            result.Stop = q;
            result.StatementEnded = true;
            return result;
        }
    } catch (const std::bad_alloc&) {
        result = AheadResult{};
        result.Failed = true;
        return result;
    }
}

}  // namespace kelvra::detail
