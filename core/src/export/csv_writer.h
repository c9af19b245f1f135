// The one writer of CSV exports: the lines of a store's records, formatted a chunk at a time on
// two threads as soon as their records are there, and written to the file in order. The
// window's Write CSV File (WriteCsvExport) hands it every record of the whole store at once;
// the streamed export (ExportCsvWhileLoading) each record as the load stores it into a window
// of the store (store/record_window.h). Internal to the core.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kelvra/dump_text.h"
#include "kelvra/large_buffer.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"
#include "kelvra/text_file_writer.h"

namespace kelvra::detail {

class CsvLineFormatter;

class CsvWriter {
  public:
    // From this many records on, two threads format the lines: fewer are written as soon by
    // the caller's own thread.
    static constexpr int kRecordsForThreads = 2000;

    // Begins the file at `path` (a temporary file beside it: TextFileWriter) with its header
    // line. With `threads`, starts the two threads that format and write the lines; without
    // (or without threads to be had), Add and Finish do. `profile` and `store`, the store the
    // records are taken from, must outlive the writer.
    CsvWriter(const TelemetryProfile& profile, const RecordStore& store, std::string path,
              std::string_view decimalSeparator, bool threads);
    // Without a successful Finish, the file at the path stays as it was.
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // The row texts of the slots added from now on point into `text` (a piece of a load in
    // pieces): the writer keeps it until their lines are written, and no longer, so that a
    // dump of any size is exported in bounded memory.
    void HoldText(std::shared_ptr<const DumpText> text);

    // Slot `slot` of the store holds its record: 1 for the first call, then one more each time
    // (other calls are ignored). Its row text `rowText`, as the loader reported it (empty when
    // not known), must stay valid until Finish returns, or without Finish until the writer is
    // gone (its threads may still be reading it then), which a text held for it (HoldText)
    // sees to; the line takes its numbers from it (CsvLineFormatter). Returns once the line of
    // slot `slot` + 1 - SlotsHeld() is formatted, so that the caller may write slot `slot` + 1
    // of a window.
    void Add(int slot, std::string_view rowText = {});

    // Writes the lines of the slots not yet written and replaces the file atomically. Returns
    // the status text: the path followed by kHasBeenWritten, or WriteFailedStatus(path,
    // reason). Call it once.
    std::string Finish();

  private:
    struct Chunk;

    // The work of each thread, and of Add and Finish without threads: formats the chunks
    // whose slots are all added (or, once finishing, the last one), and writes the formatted
    // chunks in order, until no work is left; with `wait`, until the writer is finishing and
    // every chunk is written.
    void Work(std::unique_lock<std::mutex>& lock, bool wait);
    bool CanFormat() const;
    bool CanWrite() const;
    void FormatChunk(std::unique_lock<std::mutex>& lock);
    void WriteChunk(std::unique_lock<std::mutex>& lock);
    Chunk& ChunkOf(int index) const;

    std::string path_;
    TextFileWriter writer_;
    std::unique_ptr<CsvLineFormatter> lines_;
    int slotsHeld_;
    int chunkSlots_;  // slots a chunk holds, at most
    // Whether lines are written at all: the file was begun and the memory was had.
    bool writing_ = false;
    // Memory ran out: for the writer's buffers, or (guarded by mutex_ while the threads run)
    // for the text of a write's failure.
    bool outOfMemory_ = false;
    // Row texts by slot, as the store keeps its records: slot k at (k - 1) % slotsHeld_.
    std::vector<std::string_view> rowTexts_;
    std::vector<LargeBuffer<char>> buffers_;

    // The caller's thread only: the last slot added, formattedThrough_ when it last looked,
    // and whether Finish came.
    int added_ = 0;
    int formattedSeen_ = 0;
    bool finished_ = false;

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    int published_ = 0;         // slots added that the threads may take
    bool finishing_ = false;    // Finish came, or the writer goes
    bool dropping_ = false;     // the writer goes without Finish: nothing more is wanted
    int nextToFormat_ = 0;      // the next chunk to take
    int nextToWrite_ = 0;       // the next chunk to write
    int formattedThrough_ = 0;  // every slot up to this one is formatted
    bool writerBusy_ = false;   // a thread is writing a chunk
    bool writeFailed_ = false;  // a write failed: the chunks after it are not formatted
    std::vector<char*> freeBuffers_;
    std::vector<std::unique_ptr<Chunk>> chunks_;  // by chunk % chunks_.size(): taken, not written
    // The texts the row texts point into (HoldText), each with the first slot whose row text
    // is in it, in order; a text goes once the lines of every slot before the next are written.
    std::deque<std::pair<int, std::shared_ptr<const DumpText>>> heldTexts_;

    // Last, so that they are joined before anything they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace kelvra::detail
