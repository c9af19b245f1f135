// The rows of a statement as a dump holds them: the grammar of one row, and where the parse goes
// on after a row that breaks it. It reads the text only; what becomes of each row is the
// statement loop's (statement_loop.h). Internal to the loader.
//
// The grammar of the rows of a statement, after its head (statement_heads.h):
//   rows   := row { "," row } [ ";" ]        blanks and line breaks may stand between rows
//   row    := "(" value { "," value } ")"
//   value  := blanks [ quoted | word [ blanks ] quoted | bare ] blanks
//   quoted := "'" { any but "'" or a line break | "''" | "\" any but a line break } "'"
//   bare   := a run of characters other than , ) ( ' blanks and line breaks
//   word   := a bare run that starts with a letter or "_"
// A row that breaks it is malformed: reported, not stored, and the parse goes on with the next
// row (ResumeAfterFault). So is an empty row, "()": a row without values can't be a record.
//
// The text is the whole dump, or a piece of a file that more text follows (a load in pieces):
// then a row, or what decides where the parse goes on after a malformed one, may run past the
// piece's end, and NeedMoreText says so before anything of that row is reported.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "kelvra/telemetry_profile.h"
#include "load/statement_heads.h"

namespace kelvra::detail {

// Blanks inside a row. A CR belongs to the line break after it and counts as a blank.
inline bool IsRowBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// What may stand between rows, and between a head and its first row.
inline bool IsBlankOrLineBreak(char c) {
    return IsRowBlank(c) || c == '\n';
}

// The day text of a date value (quotes included): the 10 characters after its opening quote.
inline std::string_view DayOfDate(std::string_view datePiece) {
    return datePiece.size() < 2 ? std::string_view{} : datePiece.substr(1, 10);
}

// The timestamp text of a date value: its 19 characters after the opening quote (fewer when
// the value is shorter) followed by " UTC"; `out` has RecordStore::kMaxTimestampLength room.
std::string_view TimestampOf(std::string_view datePiece, std::span<char> out);

// Whether `line` ends with ";" but for blanks.
bool EndsWithSemicolon(std::string_view line);

// One row as the grammar found it.
struct ParsedRow {
    std::string_view Text;       // the reported row text
    std::string_view DatePiece;  // value DateColumn, quotes included
    bool HasDate = false;
    std::size_t ValueCount = 0;  // of a well-formed row
    bool Malformed = false;
    // After a malformed row: false when its statement ends with it, and then whether with its
    // ";" (StatementClosed) or cut short.
    bool StatementGoesOn = true;
    bool StatementClosed = false;

    std::string_view Day() const { return HasDate ? DayOfDate(DatePiece) : std::string_view{}; }
};

// Thrown where a piece's end comes before what the parse must see: the next piece must start
// at KeepFrom, the "(" of the row the parse was reading (nothing of it has been reported), or
// the end of the piece when the parse stood between two rows.
struct NeedMoreText {
    std::size_t KeepFrom;
};

// The text that rows are read from.
struct RowText {
    std::string_view Text;
    bool GoesOn = false;     // a piece of a file that more text follows
    bool StartsLine = true;  // its first character starts a line of the file
};

class RowGrammar {
  public:
    // `heads` tells where statements begin, which ends a statement after a malformed row.
    RowGrammar(const TelemetryProfile& profile, const StatementHeads& heads);

    // The text that the rows are read from from now on.
    void BeginText(const RowText& text);
    std::string_view Text() const { return text_.Text; }
    bool TextGoesOn() const { return text_.GoesOn; }

    // Reads the row whose "(" is at `open` into `row`, and its values into `values` (every
    // value the row does not reach becomes 0). With `readValues` false, a row ScanRowShape
    // takes is cut out with its values unread (the caller reads them from the row text). A
    // well-formed row returns the position after its ")"; its text runs to a directly
    // following "," or ";". A malformed row returns where the parse goes on: the next row's
    // "(", or where its statement ends when `row.StatementGoesOn` is false.
    std::size_t ParseRow(std::size_t open, std::span<double> values, bool readValues,
                         ParsedRow& row);

    // An empty row, "()" or "(" blanks ")", at `open`: malformed, and the statement goes on
    // after it as after a well-formed row. Returns where the parse goes on; npos, touching
    // nothing, for any other row.
    std::size_t ParseEmptyRow(std::size_t open, ParsedRow& row) const;

    // Cuts out the row at `open` when it is a well-formed row of another day than `day`, as
    // ParseRow would cut it, without reading its values: most rows of a one-day load. Returns
    // where the row ends; npos, touching nothing, for any other row.
    std::size_t SkipRowOfDayOtherThan(std::size_t open, std::string_view day, ParsedRow& row) const;

    // Whether only blanks stand between the start of its line and `p`.
    bool StartsItsLine(std::size_t p) const;
    // `p` moved past spaces and tabs.
    std::size_t SkipSpaces(std::size_t p) const;

  private:
    enum class ValueStop {
        Comma,       // at the "," before the next value
        CloseParen,  // at the ")" that closes the row
        NewRow,      // malformed: a "(" stands where the value should start
        CutOff,      // malformed: a line break or the end of the text inside the row
        Stray,       // malformed: the value is followed by neither "," nor ")"
    };
    struct ValueScan {
        ValueStop Stop;
        std::size_t At;         // the "," or ")", or where the fault is
        bool InQuotes = false;  // CutOff inside a quoted text that was never closed
    };

    std::size_t FinishRow(std::size_t rowStart, std::size_t p, ParsedRow& row) const;
    ValueScan ScanValue(std::size_t p, std::size_t numberLength) const;
    std::size_t SkipBlanks(std::size_t p) const;
    std::size_t SkipBare(std::size_t p) const;
    std::size_t ResumeAfterFault(std::size_t open, std::size_t valueStart, const ValueScan& scan,
                                 ParsedRow& row);
    std::size_t LineEnd(std::size_t p) const;
    std::size_t SeparatorOrLineEnd(std::size_t p) const;
    bool EndsStatement(std::string_view line) const;
    std::size_t NextRowLine(std::size_t open, std::size_t lineBreak, bool& closed) const;
    std::size_t StatementEnd(std::size_t open, std::size_t lineBreak, bool& closed);
    std::size_t FindStatementEnd(std::size_t lineBreak, bool& closed) const;

    const TelemetryProfile& profile_;
    const StatementHeads& heads_;
    RowText text_;
    // StatementEnd's last question and answer.
    std::size_t statementEndFrom_ = 0;
    std::size_t statementEnd_ = 0;
    bool statementEndClosed_ = false;
};

}  // namespace kelvra::detail
