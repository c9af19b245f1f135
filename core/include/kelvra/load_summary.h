// What a load of a dump file found, and the events it reports: the summary and the listener
// that LoadSqlDump (kelvra/sql_dump_loader.h) and the core's other loads share, and the texts a
// load gives for a file it can't read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvra {

class DumpText;

// Why a path that is no regular file (a folder, a FIFO, a device) is not read.
inline constexpr std::string_view kNotARegularFile = "not a regular file";
// Why a compressed file that holds a tar archive is not read.
inline constexpr std::string_view kTarArchive =
    "it holds a tar archive, not a dump; take the dump out of it with tar first";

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

}  // namespace kelvra
