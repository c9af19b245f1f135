#include "load/rows_ahead.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "load/readers/common_row_parser.h"
#include "load/readers/row_shape.h"

namespace kelvra::detail {
namespace {

constexpr std::string_view kUtcSuffix = " UTC";
// The longest row an AheadRow notes down.
constexpr std::size_t kMaxRowLength = std::numeric_limits<std::uint32_t>::max();

bool IsBlankOrLineBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The day text of a date value: its 10 characters after the opening quote.
std::string_view DayOf(std::string_view datePiece) {
    return datePiece.size() < 2 ? std::string_view{} : datePiece.substr(1, 10);
}

// Whether the row whose "(" is at `open` holds nothing but blanks.
bool IsEmptyRow(std::string_view text, std::size_t open) {
    std::size_t p = open + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r')) ++p;
    return p < text.size() && text[p] == ')';
}

// Whether the row whose parts are `row` is of the day `dayFilter`: the rows a one-day load
// keeps.
bool IsOfDay(std::string_view text, const CommonRow& row, std::string_view dayFilter) {
    return row.HasDate &&
           DayOf(text.substr(row.DateStart, row.DateEnd - row.DateStart)) == dayFilter;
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

std::string_view TimestampOf(std::string_view datePiece, std::span<char> out) {
    const std::string_view dateAndTime =
        datePiece.size() < 2 ? std::string_view{} : datePiece.substr(1, 19);
    if (!dateAndTime.empty()) std::memcpy(out.data(), dateAndTime.data(), dateAndTime.size());
    std::memcpy(out.data() + dateAndTime.size(), kUtcSuffix.data(), kUtcSuffix.size());
    return {out.data(), dateAndTime.size() + kUtcSuffix.size()};
}

AheadResult ReadRowsAhead(const TelemetryProfile& profile, const StatementHeads& heads,
                          RecordStore& store, std::string_view text, std::size_t start,
                          std::size_t stopAt, std::string_view dayFilter, bool allDays,
                          std::optional<std::int64_t> directBase, std::int64_t valuesToKeep,
                          bool readValues, std::stop_token stop) {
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
        // The rows so far, the caller to go on from the row at `p`, or from the end of the
        // statement before it when it starts a statement: the statement loop counts it then.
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
            // A row that a one-day load leaves out is only cut out, its values unread.
            CommonRow common;
            // A row of the day, by the look of its date, goes to the full reader at once.
            const bool otherDay = !allDays &&
                                  DayOf(PeekDateValue(text, p, profile.DateColumn)) != dayFilter &&
                                  ScanRowShape(text, p, profile.DateColumn, common) &&
                                  !IsOfDay(text, common, dayFilter);
            const bool cutOut =
                otherDay ||
                (readValues ? ParseCommonRow(text, p, values, profile.DateColumn, common)
                            : ScanRowShape(text, p, profile.DateColumn, common));
            if (!cutOut || (!otherDay && common.ValueCount != width)) {
                stopBefore(p);
                return result;
            }
            std::size_t q = common.End;
            const bool separatorFollows = q < text.size() && (text[q] == ',' || text[q] == ';');
            const std::size_t textLength = q + (separatorFollows ? 1 : 0) - (p + 1);
            if (textLength > kMaxRowLength) {  // too long to note down: left to the caller
                stopBefore(p);
                return result;
            }
            // The statement loop's separator: "," and blanks or line breaks before the next
            // row, or the statement's end. Where the text ends first, the row is left to the
            // caller: the text may be a piece that goes on.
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
            const std::string_view day = DayOf(datePiece);
            row.SameDayAsBefore = previousDay == day;
            previousDay = day;
            if (!allDays) {
                row.Wanted = IsOfDay(text, common, dayFilter);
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
                // names no other number of columns (which the caller notes).
                StatementHead head;
                const std::size_t next = NextStatementRow(text, q, heads, &head);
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
