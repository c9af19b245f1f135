// Loading the rows of the profile's table from an SQL dump file into the record store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvra/dump_text.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

// The day filter that keeps every row. Compared exactly; any other text keeps the rows whose
// day text equals it.
inline constexpr std::string_view kAllDays = "all days";

// The ReadError of a load that ran out of memory: the file is too large to be loaded.
inline constexpr std::string_view kTooLargeForMemory = "file too large for memory";

struct LoadSummary {
    bool FileRead = false;               // false: the file could not be read (see ReadError)
    std::string ReadError;               // why, when FileRead is false
    int Statements = 0;                  // statements of the table found
    std::int64_t RowsRead = 0;           // rows reported through OnRowRead
    int RowsStored = 0;                  // records stored, equal to the store's RecordCount
    std::int64_t RowsDropped = 0;        // rows that would have been stored past Capacity
    std::int64_t RowsMalformed = 0;      // rows reported but not stored because malformed
    std::int64_t FirstMalformedRow = 0;  // row number of the first of them; 0 when none
    // Rows stored whose number of values is not the profile's RecordWidth (read by position:
    // values the row does not reach are 0, values past RecordWidth are left out), the row
    // number of the first, and the fewest and most values such a row held.
    std::int64_t RowsOfOtherWidth = 0;
    std::int64_t FirstRowOfOtherWidth = 0;
    std::int64_t FewestValuesOfOtherWidth = 0;
    std::int64_t MostValuesOfOtherWidth = 0;
    // Statements of the table that end without their ";": at the end of the file, or where
    // something else than a row follows a row (the next statement, a comment). The file may
    // have been cut short, or still be being written. The row number of the last row read
    // before the first such end.
    std::int64_t StatementsCutShort = 0;
    std::int64_t LastRowBeforeCutShort = 0;
    // Statements of the table whose column list names another number of columns than
    // RecordWidth (their values are read by position all the same), and how many the first
    // named.
    std::int64_t StatementsNamingOtherColumns = 0;
    std::int64_t OtherColumnsNamed = 0;
    // The file changed while it was read (DumpText::ChangedWhileRead): what was read is loaded.
    bool FileChanged = false;
    // The file is compressed and its data are corrupt or cut short: the text before the
    // damage is loaded, BytesBeforeDamage bytes of it (DumpText::DamagedAfter).
    bool CompressedDataDamaged = false;
    std::uint64_t BytesBeforeDamage = 0;
    // The file's text. The row texts and day texts handed to OnRowRead point into it: keep
    // this pointer to keep them valid after OnLoadFinished returns. Null for the core's own
    // loads in pieces (the streamed export).
    std::shared_ptr<const DumpText> Text;
};

// What became of one row read.
enum class RowFate {
    Stored,              // stored into a slot
    LeftOutByRowFilter,  // all-days load: the profile's RowFilter (the OBC value) refused it
    OtherDay,            // one-day load: the row belongs to another day
    Malformed,           // malformed or cut off: not stored
    PastCapacity,        // would have been stored past Capacity
};

// Receives the three events of a load, in this order: OnLoadStarted once, OnRowRead once per
// row in file order, OnLoadFinished once. Started and finished come for every load, also when
// the file can't be read.
class LoadListener {
  public:
    virtual ~LoadListener() = default;
    virtual void OnLoadStarted() {}
    // rowNumber counts from 1 over all statements of the file. rowText is the row's text
    // between its "(" and ")" followed by the ")" and the "," or ";" after it; dayText the
    // 10 characters of its date (YYYY-MM-DD). Both point into the file's text and are valid
    // until OnLoadFinished returns, or as long as the summary's Text is kept.
    virtual void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                           std::string_view dayText) = 0;
    // Right after OnRowRead of the same row: what became of it, and the slot (1-based) it was
    // stored in when `fate` is Stored, else 0.
    virtual void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) {
        (void)rowNumber;
        (void)fate;
        (void)slot;
    }
    virtual void OnLoadFinished(const LoadSummary& summary) { (void)summary; }
};

// Reads the file at `path` whole (DumpText::ReadFile: a compressed file as the text it holds)
// and loads every statement of the profile's table, in file order. A compressed file is parsed
// as it is unpacked, the unpacking on a thread of its own where a second core is free. A statement
// begins with the profile's StatementPrefix wherever it stands, or, at the start of a line and
// outside a block comment, with any head a dump tool writes: INSERT or REPLACE, any of
// LOW_PRIORITY, DELAYED, HIGH_PRIORITY and IGNORE, INTO or not, the table's name in backticks or
// bare (after a database's name or not), a column list or not, VALUES or VALUE; key words in any
// case. A column list of another number of columns than RecordWidth is counted
// (StatementsNamingOtherColumns); the values are read by position all the same.
//  - every row is reported; rows are stored into slots 1, 2, 3 ... without gaps;
//  - a `dayFilter` of kAllDays stores every row the profile's RowFilter accepts; any other
//    text stores every row whose day text equals it (no RowFilter);
//  - rows that would go past Capacity are reported but not stored (counted as dropped);
//  - a malformed row is reported but not stored, and costs that row only. A row is malformed
//    when a line break or the end of the text cuts it off (an unclosed quoted text, say),
//    when a value is followed by neither "," nor ")" (81'25, or '...'5), or when a "(" stands
//    where a value should start. The parse goes on with the next row: a "(" in place of a
//    value starts it; in the row-per-line layout (a row's "(" first on its line) it is the
//    next line that starts with "("; in a one-line statement it starts at the first "),(" on
//    the line after the start of the value that went wrong. Without such a next row the
//    statement ends. Quoted texts may hold any character but a line break (\x and '' are
//    escapes), so "),(", "(" or "," inside them cut nothing;
//  - an empty row, "()" or "(" blanks ")", is malformed;
//  - a stored slot is written whole: values the row doesn't reach become 0, values past
//    RecordWidth are left out; such rows are counted (RowsOfOtherWidth);
//  - a statement that ends without its ";" is counted (StatementsCutShort).
// Sets the store's RecordCount to the number of records stored (0 when the file can't be
// read or holds no statement). A file that changes while it is read is loaded as read, and
// the summary says so (FileChanged). Never throws for bad input and never stops early. Memory that
// runs out (a file too large to be held, or a listener whose copies fill the memory) throws
// nothing either: the summary then says FileRead false and ReadError kTooLargeForMemory, and
// OnLoadStarted and OnLoadFinished are reported as always. The rows reported before stay, and so
// does the text they point into (a compressed file that unpacks to more than the machine can
// hold, such as a compression bomb, after rows of the table); the rest of its memory is given
// back.
// A large statement, or a run of the table's statements one right after the other, is parsed on two
// threads where two cores are free; the listener hears of every row on the calling thread all the
// same, in file order, before the call returns.
LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener);

// The same, on text already in memory.
LoadSummary LoadSqlDumpText(const TelemetryProfile& profile, RecordStore& store,
                            std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                            LoadListener& listener);

}  // namespace kelvra
