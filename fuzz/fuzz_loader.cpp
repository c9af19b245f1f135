// Fuzz target of the SQL dump loader: any input, each of the three tables, all days and one
// day. The sanitizers catch memory faults; the listener checks what a load promises, and
// both loads must report every row alike. Each record's CSV line from its row text must be
// its line from its values, with the other values from the store or read from the row text,
// and a load into a window that leaves values to be read from the row texts must give every
// record alike. A load of the same input as a file read in pieces of a few bytes must report,
// store and count everything as the load of the whole text.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/csv_line_formatter.h"
#include "export/row_text_values.h"
#include "kelvra/dump_text.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "load/load_variants.h"
#include "store/record_window.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Inside(std::string_view part, std::string_view whole) {
    if (part.empty()) return true;
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// Checks the order of the events and that every text handed out lies inside the dump text.
class CheckingListener : public kelvra::LoadListener {
  public:
    explicit CheckingListener(std::string_view text) : text_(text) {}

    void OnLoadStarted() override {
        Require(!started_ && !finished_);
        started_ = true;
    }
    void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                   std::string_view dayText) override {
        Require(started_ && !finished_);
        Require(rowNumber == ++rows_);
        Require(Inside(rowText, text_));
        Require(Inside(dayText, text_));
        Require(dayText.size() <= 10);
        Require(!fatePending_);
        fatePending_ = true;
        reports.push_back({rowText, dayText});
    }
    // Once per row, right after its OnRowRead; a slot for stored rows only, one after another.
    void OnRowFate(std::int64_t rowNumber, kelvra::RowFate fate, int slot) override {
        Require(fatePending_ && rowNumber == rows_);
        fatePending_ = false;
        if (fate == kelvra::RowFate::Stored) {
            Require(slot == ++stored_);
            storedTexts.push_back(reports.back().Text);
        } else {
            Require(slot == 0);
        }
        if (fate == kelvra::RowFate::Malformed) {
            reports.back().Malformed = true;
            if (firstMalformed_ == 0) firstMalformed_ = rowNumber;
            ++malformed_;
        }
    }
    void OnLoadFinished(const kelvra::LoadSummary& summary) override {
        Require(started_ && !finished_);
        finished_ = true;
        Require(summary.RowsRead == rows_);
        Require(!fatePending_);
        Require(summary.RowsStored == stored_);
        Require(summary.RowsMalformed == malformed_);
        Require(summary.FirstMalformedRow == firstMalformed_);
    }
    bool Finished() const { return finished_; }

    // What a load of any day must report alike for each row: its text, its day text, and
    // whether it is malformed.
    struct Report {
        std::string_view Text;
        std::string_view Day;
        bool Malformed = false;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
    std::vector<std::string_view> storedTexts;  // slot k's row text at k - 1

  private:
    std::string_view text_;
    std::int64_t rows_ = 0;
    std::int64_t malformed_ = 0;
    std::int64_t firstMalformed_ = 0;
    int stored_ = 0;
    bool fatePending_ = false;
    bool started_ = false;
    bool finished_ = false;
};

// The CSV line of every record, from its row text and from its values, must be the same.
void RequireSameCsvLines(const kelvra::TelemetryProfile& profile, const kelvra::RecordStore& store,
                         const std::vector<std::string_view>& rowTexts) {
    for (const std::string_view separator : {".", ","}) {
        const kelvra::detail::CsvLineFormatter lines(profile, store, separator);
        std::vector<char> one(lines.LineRoom());
        std::vector<char> other(lines.LineRoom());
        const auto line = [](const std::vector<char>& buffer, const char* end) {
            return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        };
        for (int slot = 1; slot <= store.RecordCount(); ++slot) {
            const std::string_view expected = line(other, lines.WriteLine(other.data(), slot));
            const std::string_view text = rowTexts[static_cast<std::size_t>(slot - 1)];
            Require(line(one, lines.WriteLine(one.data(), slot, text)) == expected);
        }
    }
}

// Takes each record as a streaming export does: from a window of a store, its values read from
// its row text; requires it to be the record that `whole`, loaded from the same text, holds.
class WindowChecker : public kelvra::LoadListener {
  public:
    WindowChecker(const kelvra::TelemetryProfile& profile, const kelvra::RecordStore& window,
                  const kelvra::RecordStore& whole)
        : profile_(profile), window_(window), whole_(whole) {}

    void OnRowRead(std::int64_t, std::string_view rowText, std::string_view) override {
        lastText_ = rowText;
    }
    void OnRowFate(std::int64_t, kelvra::RowFate fate, int slot) override {
        if (fate != kelvra::RowFate::Stored) return;
        Require(slot <= whole_.RecordCount());
        std::vector<double> values(static_cast<std::size_t>(window_.RecordWidth()));
        kelvra::detail::ReadStoredValues(profile_, window_, slot, lastText_, values);
        const kelvra::TelemetryRecord record = whole_.Record(slot);
        // Compared bit for bit: a NaN must come out as the same NaN.
        Require(std::memcmp(values.data(), record.Values.data(), values.size() * sizeof(double)) ==
                0);
        Require(window_.Timestamp(slot) == record.Timestamp);
    }

  private:
    const kelvra::TelemetryProfile& profile_;
    const kelvra::RecordStore& window_;
    const kelvra::RecordStore& whole_;
    std::string_view lastText_;
};

void RequireSameRecordsIntoAWindow(const kelvra::TelemetryProfile& profile,
                                   const kelvra::RecordStore& whole,
                                   const std::shared_ptr<const kelvra::DumpText>& text,
                                   std::string_view day) {
    kelvra::detail::RecordWindow window(profile, 3);
    WindowChecker checker(profile, window, whole);
    const kelvra::LoadSummary summary = kelvra::detail::LoadSqlDumpTextWith(
        profile, window, text, day, checker, {.ValuesReadFromRowTexts = true});
    Require(summary.RowsStored == whole.RecordCount());
}

// Loads `text` for `day`; returns what it reported of each row.
std::vector<CheckingListener::Report> LoadOnce(const kelvra::TelemetryProfile& profile,
                                               kelvra::RecordStore& store,
                                               const std::shared_ptr<const kelvra::DumpText>& text,
                                               std::string_view day) {
    CheckingListener listener(text->View());
    kelvra::LoadSummary summary = kelvra::LoadSqlDumpText(profile, store, text, day, listener);
    Require(listener.Finished());
    Require(summary.RowsStored == store.RecordCount());
    Require(store.RecordCount() >= 0 && store.RecordCount() <= store.Capacity());
    Require(summary.RowsStored + summary.RowsDropped + summary.RowsMalformed <= summary.RowsRead);
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        Require(store.Timestamp(slot).size() <= kelvra::RecordStore::kMaxTimestampLength);
    }
    RequireSameCsvLines(profile, store, listener.storedTexts);
    RequireSameRecordsIntoAWindow(profile, store, text, day);
    return listener.reports;
}

// What a load reports and stores, in copies of its own, to compare loads of different texts.
struct LoadOutcome {
    struct Row {
        std::string Text;
        std::string Day;
        kelvra::RowFate Fate;
        int Slot;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows;
    std::vector<std::string> Records;  // each stored record's values and timestamp as bytes
    std::vector<std::int64_t> Counts;
    bool operator==(const LoadOutcome&) const = default;
};

class OutcomeListener : public kelvra::detail::PieceListener {
  public:
    void OnTextPiece(const std::shared_ptr<const kelvra::DumpText>& piece) override {
        piece_ = piece;
    }
    void OnRowRead(std::int64_t, std::string_view rowText, std::string_view dayText) override {
        // Pieces: every text inside the piece handed over last.
        Require(piece_ == nullptr ||
                (Inside(rowText, piece_->View()) && Inside(dayText, piece_->View())));
        outcome.Rows.push_back({std::string(rowText), std::string(dayText), {}, 0});
    }
    void OnRowFate(std::int64_t, kelvra::RowFate fate, int slot) override {
        outcome.Rows.back().Fate = fate;
        outcome.Rows.back().Slot = slot;
    }
    LoadOutcome outcome;

  private:
    std::shared_ptr<const kelvra::DumpText> piece_;
};

LoadOutcome OutcomeOf(const kelvra::LoadSummary& summary, const kelvra::RecordStore& store,
                      LoadOutcome outcome) {
    for (int slot = 1; slot <= store.RecordCount(); ++slot) {
        const kelvra::TelemetryRecord record = store.Record(slot);
        outcome.Records.emplace_back(reinterpret_cast<const char*>(record.Values.data()),
                                     record.Values.size() * sizeof(double));
        outcome.Records.back() += record.Timestamp;
    }
    outcome.Counts = {summary.Statements,
                      summary.RowsRead,
                      summary.RowsStored,
                      summary.RowsDropped,
                      summary.RowsMalformed,
                      summary.FirstMalformedRow,
                      summary.RowsOfOtherWidth,
                      summary.FirstRowOfOtherWidth,
                      summary.FewestValuesOfOtherWidth,
                      summary.MostValuesOfOtherWidth,
                      summary.StatementsCutShort,
                      summary.LastRowBeforeCutShort};
    return outcome;
}

// Loads the text as the file at `path`, which holds it, read in pieces of a few bytes: the
// same as the load of the whole text.
void RequireSameLoadInPieces(const kelvra::TelemetryProfile& profile, kelvra::RecordStore& store,
                             const std::shared_ptr<const kelvra::DumpText>& text,
                             const std::string& path, std::string_view day) {
    OutcomeListener whole;
    const kelvra::LoadSummary wholeSummary =
        kelvra::LoadSqlDumpText(profile, store, text, day, whole);
    const LoadOutcome expected = OutcomeOf(wholeSummary, store, std::move(whole.outcome));
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
        OutcomeListener pieces;
        const kelvra::LoadSummary summary =
            kelvra::detail::LoadSqlDumpInPieces(profile, store, path, day, pieces, {}, pieceBytes);
        Require(summary.FileRead && !summary.FileChanged);
        Require(OutcomeOf(summary, store, std::move(pieces.outcome)) == expected);
    }
}

// A one-day load, which only cuts out the rows of other days, reports every row as a load
// of all days does.
void LoadAllDaysAndOneDay(const kelvra::TelemetryProfile& profile, kelvra::RecordStore& store,
                          const std::shared_ptr<const kelvra::DumpText>& text,
                          const std::string& path) {
    const auto allDays = LoadOnce(profile, store, text, kelvra::kAllDays);
    const auto oneDay = LoadOnce(profile, store, text, "2017-08-30");
    Require(oneDay == allDays);
    for (const std::string_view day : {kelvra::kAllDays, std::string_view("2017-08-30")}) {
        RequireSameLoadInPieces(profile, store, text, path, day);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The stores live as long as the process, as a viewer's does; loads reuse them.
    static kelvra::RecordStore highFreq(kelvra::HighFreqProfile());
    static kelvra::RecordStore adcs(kelvra::AdcsProfile());
    static kelvra::RecordStore eps(kelvra::EpsProfile());

    auto text =
        kelvra::DumpText::FromString(std::string_view(reinterpret_cast<const char*>(data), size));
    // The same bytes as a file, for the loads in pieces.
    static const int file = ::memfd_create("fuzz_loader", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    Require(file >= 0 && ::ftruncate(file, 0) == 0 &&
            ::pwrite(file, data, size, 0) == static_cast<ssize_t>(size));
    LoadAllDaysAndOneDay(kelvra::HighFreqProfile(), highFreq, text, path);
    LoadAllDaysAndOneDay(kelvra::AdcsProfile(), adcs, text, path);
    LoadAllDaysAndOneDay(kelvra::EpsProfile(), eps, text, path);
    return 0;
}
