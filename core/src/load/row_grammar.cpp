#include "load/row_grammar.h"

#include <algorithm>
#include <cstring>

#include "kelvra/record_store.h"
#include "load/bare_value.h"
#include "load/number_scan.h"
#include "load/quoted_text.h"
#include "load/readers/common_row_parser.h"
#include "load/readers/row_shape.h"

namespace kelvra::detail {
namespace {

// Where a one-line statement goes on after a malformed row: the next row's "(".
constexpr std::string_view kRowSeparator = "),(";

// A word that may stand before a quoted text: _binary 'x', X'0A', N'text'.
bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::string_view WithoutTrailingCr(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view TimestampOf(std::string_view datePiece, std::span<char> out) {
    const std::string_view dateAndTime =
        datePiece.size() < 2 ? std::string_view{} : datePiece.substr(1, 19);
    if (!dateAndTime.empty()) std::memcpy(out.data(), dateAndTime.data(), dateAndTime.size());
    std::memcpy(out.data() + dateAndTime.size(), kTimestampSuffix.data(), kTimestampSuffix.size());
    return {out.data(), dateAndTime.size() + kTimestampSuffix.size()};
}

bool EndsWithSemicolon(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t\r");
    return last != std::string_view::npos && line[last] == ';';
}

RowGrammar::RowGrammar(const TelemetryProfile& profile, const StatementHeads& heads)
    : profile_(profile), heads_(heads) {}

void RowGrammar::BeginText(const RowText& text) {
    text_ = text;
    statementEndFrom_ = 0;
    statementEnd_ = 0;
}

std::size_t RowGrammar::ParseRow(std::size_t open, std::span<double> values, bool readValues,
                                 ParsedRow& row) {
    const std::string_view text = text_.Text;
    const std::size_t rowStart = open + 1;
    CommonRow common;
    if (readValues ? ParseCommonRow(text, open, values, profile_.DateColumn, common)
                   : ScanRowShape(text, open, profile_.DateColumn, common)) {
        if (common.HasDate) {
            row.DatePiece = text.substr(common.DateStart, common.DateEnd - common.DateStart);
            row.HasDate = true;
        }
        row.ValueCount = common.ValueCount;
        return FinishRow(rowStart, common.End, row);
    }
    const std::size_t width = values.size();
    const auto dateColumn = static_cast<std::size_t>(profile_.DateColumn);
    std::size_t p = rowStart;
    for (std::size_t column = 0;; ++column) {
        const std::size_t valueStart = p;
        std::size_t numberLength = 0;
        if (column < width) {
            const ScannedNumber number = ScanNumber(text.data() + p, text.data() + text.size());
            values[column] = number.Value;
            numberLength = number.Consumed;
        }
        const ValueScan scan = ScanValue(valueStart, numberLength);
        if (column == dateColumn) {
            row.DatePiece = text.substr(valueStart, scan.At - valueStart);
            row.HasDate = true;
        }
        if (scan.Stop == ValueStop::Comma) {
            p = scan.At + 1;
            continue;
        }
        if (scan.Stop != ValueStop::CloseParen)
            return ResumeAfterFault(open, valueStart, scan, row);
        for (std::size_t i = column + 1; i < width; ++i) values[i] = 0.0;
        row.ValueCount = column + 1;
        return FinishRow(rowStart, scan.At + 1, row);
    }
}

std::size_t RowGrammar::ParseEmptyRow(std::size_t open, ParsedRow& row) const {
    const std::string_view text = text_.Text;
    const std::size_t close = SkipBlanks(open + 1);
    if (close == text.size() || text[close] != ')') return std::string_view::npos;
    const std::size_t after = SkipSpaces(close + 1);
    if (after == text.size() && text_.GoesOn) throw NeedMoreText{open};
    FinishRow(open + 1, close + 1, row);
    row.Malformed = true;
    if (after < text.size() && text[after] == ',') return after + 1;
    row.StatementGoesOn = false;
    row.StatementClosed = after < text.size() && text[after] == ';';
    return row.StatementClosed ? after + 1 : after;
}

std::size_t RowGrammar::SkipRowOfDayOtherThan(std::size_t open, std::string_view day,
                                              ParsedRow& row) const {
    const std::string_view text = text_.Text;
    // A row of the day, by the look of its date, goes to the full reader at once.
    if (DayOfDate(PeekDateValue(text, open, profile_.DateColumn)) == day) {
        return std::string_view::npos;
    }
    CommonRow shape;
    if (!ScanRowShape(text, open, profile_.DateColumn, shape)) return std::string_view::npos;
    ParsedRow skipped;
    if (shape.HasDate) {
        skipped.DatePiece = text.substr(shape.DateStart, shape.DateEnd - shape.DateStart);
        skipped.HasDate = true;
    }
    if (skipped.Day() == day) return std::string_view::npos;
    row = skipped;
    return FinishRow(open + 1, shape.End, row);
}

bool RowGrammar::StartsItsLine(std::size_t p) const {
    const std::string_view text = text_.Text;
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
    return p == 0 ? text_.StartsLine : text[p - 1] == '\n';
}

std::size_t RowGrammar::SkipSpaces(std::size_t p) const {
    const std::string_view text = text_.Text;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    return p;
}

// Sets the text of the well-formed row that starts at `rowStart` and whose ")" ends just
// before `p`: it runs to a directly following "," or ";". Returns `p`: the statement loop
// consumes the separator.
std::size_t RowGrammar::FinishRow(std::size_t rowStart, std::size_t p, ParsedRow& row) const {
    const std::string_view text = text_.Text;
    const bool separatorFollows = p < text.size() && (text[p] == ',' || text[p] == ';');
    row.Text = text.substr(rowStart, p + (separatorFollows ? 1 : 0) - rowStart);
    return p;
}

// Scans one value from `p`, whose first `numberLength` characters (blanks and a number) the
// number reader has already taken.
RowGrammar::ValueScan RowGrammar::ScanValue(std::size_t p, std::size_t numberLength) const {
    const std::string_view text = text_.Text;
    const std::size_t end = text.size();
    if (numberLength > 0) {
        p = SkipBare(p + numberLength);
    } else {
        p = SkipBlanks(p);
        if (p < end && text[p] == '(') return {ValueStop::NewRow, p};
        bool quoted = p < end && text[p] == '\'';
        if (!quoted && p < end && IsWordStart(text[p])) {
            p = SkipBlanks(SkipBare(p));
            quoted = p < end && text[p] == '\'';
        } else if (!quoted) {
            p = SkipBare(p);
        }
        if (quoted) {
            const QuotedTextEnd quotedEnd = SkipQuotedText(text.data() + p, text.data() + end);
            p = static_cast<std::size_t>(quotedEnd.At - text.data());
            if (!quotedEnd.Closed) return {ValueStop::CutOff, p, true};
        }
    }
    p = SkipBlanks(p);
    if (p == end || text[p] == '\n') return {ValueStop::CutOff, p};
    if (text[p] == ',') return {ValueStop::Comma, p};
    if (text[p] == ')') return {ValueStop::CloseParen, p};
    return {ValueStop::Stray, p};
}

std::size_t RowGrammar::SkipBlanks(std::size_t p) const {
    const std::string_view text = text_.Text;
    while (p < text.size() && IsRowBlank(text[p])) ++p;
    return p;
}

std::size_t RowGrammar::SkipBare(std::size_t p) const {
    const std::string_view text = text_.Text;
    while (p < text.size() && IsBareValueChar(text[p])) ++p;
    return p;
}

// Ends the malformed row whose "(" is at `open` and whose value starting at `valueStart` went
// wrong as `scan` says; sets its text and returns where the parse goes on:
//  - a "(" in place of a value ends the row before it, and starts the next row;
//  - a row that starts its line (the row-per-line layout) ends with its line; the next row is
//    the next line that starts with "(" (NextRowLine);
//  - a row of a one-line statement ends at the first "),(" after the start of the value,
//    which starts the next row; without one before the statement's end (StatementEnd), the
//    statement ends.
// A row's text never holds a line break: it stops before the first one. Every search runs
// forward from the fault, and never again over text it passed, so that a long line full of
// faults still loads in linear time.
std::size_t RowGrammar::ResumeAfterFault(std::size_t open, std::size_t valueStart,
                                         const ValueScan& scan, ParsedRow& row) {
    const std::string_view text = text_.Text;
    // Cut off by the end of a piece, not by the end of the text: the row goes on there.
    if (scan.Stop == ValueStop::CutOff && scan.At == text.size() && text_.GoesOn) {
        throw NeedMoreText{open};
    }
    const std::size_t rowStart = open + 1;
    row.Malformed = true;
    if (scan.Stop == ValueStop::NewRow) {
        row.Text = text.substr(rowStart, scan.At - rowStart);
        return scan.At;
    }
    const bool rowPerLine = StartsItsLine(open);
    const std::size_t lineEnd = rowPerLine ? LineEnd(scan.At) : SeparatorOrLineEnd(valueStart);
    // The row's line, or its "),(", lies past the piece.
    if (lineEnd == text.size() && text_.GoesOn) throw NeedMoreText{open};
    if (!rowPerLine && lineEnd < text.size() && text[lineEnd] == ')') {
        const std::size_t next = lineEnd + kRowSeparator.size() - 1;
        row.Text = text.substr(rowStart, next - rowStart);  // to the "," of the "),("
        return next;
    }
    row.Text = WithoutTrailingCr(text.substr(rowStart, lineEnd - rowStart));
    // The ";" that ends the faulty row's line ends its statement, unless it stands in a quoted
    // text that the line break cut off.
    const bool lineEndsStatement =
        !scan.InQuotes && EndsWithSemicolon(text.substr(open, lineEnd - open));
    bool closed = true;
    if (rowPerLine) {
        const std::size_t next =
            lineEndsStatement ? std::string_view::npos : NextRowLine(open, lineEnd, closed);
        row.StatementGoesOn = next != std::string_view::npos;
        row.StatementClosed = closed;
        return row.StatementGoesOn ? next : lineEnd;
    }
    const std::size_t statementEnd =
        lineEndsStatement ? lineEnd : StatementEnd(open, lineEnd, closed);
    const std::size_t separator = text.substr(0, statementEnd).find(kRowSeparator, lineEnd);
    if (separator == std::string_view::npos) {
        row.StatementGoesOn = false;
        row.StatementClosed = closed;
        return statementEnd;
    }
    return separator + kRowSeparator.size() - 1;
}

// The position of the line break that ends the line holding `p`, or the end of the text.
std::size_t RowGrammar::LineEnd(std::size_t p) const {
    return std::min(text_.Text.find('\n', p), text_.Text.size());
}

// The first "),(" from `p` on its line, or the line's end (a line break or the text's end).
std::size_t RowGrammar::SeparatorOrLineEnd(std::size_t p) const {
    const std::string_view text = text_.Text;
    for (;;) {
        p = text.find_first_of(")\n", p);
        if (p == std::string_view::npos) return text.size();
        if (text[p] == '\n' || text.substr(p, kRowSeparator.size()) == kRowSeparator) return p;
        ++p;
    }
}

// Whether a line after a faulty row ends the statement: it ends with ";" or holds a statement
// head.
bool RowGrammar::EndsStatement(std::string_view line) const {
    return EndsWithSemicolon(line) || heads_.LineHoldsHead(line);
}

// The "(" of the first line after the line break at `lineBreak` that starts with one, or npos
// when the statement ends first (EndsStatement), `closed` telling whether with a ";", or when
// the text ends (not closed). Throws NeedMoreText from the malformed row at `open` when a
// piece's end comes first.
std::size_t RowGrammar::NextRowLine(std::size_t open, std::size_t lineBreak, bool& closed) const {
    const std::string_view text = text_.Text;
    while (lineBreak < text.size()) {
        const std::size_t lineStart = lineBreak + 1;
        lineBreak = LineEnd(lineStart);
        if (lineBreak == text.size() && text_.GoesOn) throw NeedMoreText{open};
        const std::string_view line = text.substr(lineStart, lineBreak - lineStart);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '(') return lineStart + first;
        if (EndsStatement(line)) {
            closed = EndsWithSemicolon(line);
            return std::string_view::npos;
        }
    }
    if (text_.GoesOn) throw NeedMoreText{open};
    closed = false;
    return std::string_view::npos;
}

// Where a one-line statement broken at the line break `lineBreak` ends: at the end of the first
// later line that ends with ";" (`closed`), before a line that holds a statement head, or at
// the end of the text. Remembers its last answer, which holds for every line break from the one
// it was asked for up to the answer. Throws NeedMoreText from the malformed row at `open` when
// a piece's end comes first.
std::size_t RowGrammar::StatementEnd(std::size_t open, std::size_t lineBreak, bool& closed) {
    if (lineBreak < statementEndFrom_ || lineBreak >= statementEnd_) {
        statementEndFrom_ = lineBreak;
        statementEnd_ = FindStatementEnd(lineBreak, statementEndClosed_);
    }
    if (statementEnd_ == text_.Text.size() && text_.GoesOn) throw NeedMoreText{open};
    closed = statementEndClosed_;
    return statementEnd_;
}

std::size_t RowGrammar::FindStatementEnd(std::size_t lineBreak, bool& closed) const {
    const std::string_view text = text_.Text;
    while (lineBreak < text.size()) {
        const std::size_t lineStart = lineBreak + 1;
        lineBreak = LineEnd(lineStart);
        const std::string_view line = text.substr(lineStart, lineBreak - lineStart);
        closed = false;
        if (heads_.LineHoldsHead(line)) return lineStart;
        closed = true;
        if (EndsWithSemicolon(line)) return lineBreak;
    }
    closed = false;
    return text.size();
}

}  // namespace kelvra::detail
