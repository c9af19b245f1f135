// The statement loop of a load: finds the statements of the profile's table in a dump text
// (statement_heads.h), reads their rows (row_grammar.h), shares a large run of rows with a
// second thread where one is free (parallel_parse.h), decides what becomes of each row, stores
// it, and tells the listener. Internal to the loader; LoadSqlDump and its kin run it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kelvra/load_summary.h"
#include "load/dump_pieces.h"
#include "load/load_variants.h"
#include "load/parallel_parse.h"
#include "load/row_grammar.h"
#include "load/statement_heads.h"
#include "load/unpack/unpacking_text.h"

namespace kelvra::detail {

class StatementLoop {
  public:
    // Everything passed in must outlive the loop.
    StatementLoop(const TelemetryProfile& profile, RecordStore& store, std::string_view dayFilter,
                  LoadListener& listener, const LoadOptions& options);
    ~StatementLoop();
    StatementLoop(const StatementLoop&) = delete;
    StatementLoop& operator=(const StatementLoop&) = delete;

    // Loads the rows of the whole of `text` into the store and counts them in `summary`; sets
    // its RowsStored and the store's RecordCount. Memory that runs out while the rows are
    // handed out (the listener keeps them) ends the load there, as a file too large for
    // memory: the rows stored so far stay.
    void Run(std::string_view text, LoadSummary& summary);

    // The same for the file that `reader` reads, a piece at a time. Each piece goes to
    // `pieces` before its rows (OnTextPiece); a row, or a malformed row's way on, that runs
    // past a piece's end is read again in the next piece, which starts with it. A file that
    // can't be read on ends the load as unread, with the reason. `pieces` is the listener the
    // loop was made with.
    void RunPieces(DumpPieceReader& reader, PieceListener& pieces, LoadSummary& summary);

    // The same for the text that `unpacking` unpacks, as it grows: each time it has grown, the
    // loop reads on in it, from the row (or the search for the next statement) where the text
    // ended before. While the text grows, no rows are read ahead: the unpacking has the second
    // core.
    void RunUnpacking(UnpackingText& unpacking, LoadSummary& summary);

  private:
    template <class Read>
    void Guarded(LoadSummary& summary, Read read);
    std::size_t ReadOn(std::size_t from, bool& inStatement, LoadSummary& summary);
    void BeginText(const RowText& text);
    void End(LoadSummary& summary);
    std::size_t ParseStatements(std::size_t position, LoadSummary& summary);
    std::size_t ParseStatement(std::size_t p, LoadSummary& summary);
    std::size_t KeptForNextStatement(std::size_t searchEnd) const;
    void NoteColumns(const StatementHead& head, LoadSummary& summary) const;
    void NoteWidth(const ParsedRow& row, LoadSummary& summary) const;
    void EndStatement(bool closed, bool atEndOfText, LoadSummary& summary);
    void TakeOver(const AheadResult& rows, bool direct, LoadSummary& summary);
    RowFate Decide(std::span<const double> values, std::string_view day,
                   LoadSummary& summary) const;
    void Commit(const ParsedRow& row);
    std::span<double> NextSlotValues();
    LoopProgress Progress(const LoadSummary& summary) const;
    ReadAheadSetup AheadSetup() const;

    const TelemetryProfile& profile_;
    RecordStore& store_;
    bool allDays_;
    std::string_view dayFilter_;
    LoadListener& listener_;
    // Whether the values of rows that ScanRowShape cuts out are read (LoadOptions).
    bool readValues_;
    StatementHeads heads_;
    RowGrammar grammar_;
    // The values of rows that can't be stored, which are still read (the row filter and the
    // day need them).
    std::vector<double> scratch_;
    int stored_ = 0;
    // Rows read of the statement the loop is in.
    std::int64_t statementRows_ = 0;
    // No read ahead starts at a row before this (ReadAhead::Start).
    std::size_t noReadAheadBefore_ = 0;
    // Whether a read ahead may start at all.
    bool readAheadAllowed_ = true;
    // The rows read ahead on a second thread, if any. Last, so that its thread is joined
    // before anything it reads goes.
    std::unique_ptr<ReadAhead> ahead_;
};

}  // namespace kelvra::detail
