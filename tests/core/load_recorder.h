// A load listener that keeps a copy of everything a load reports, for the loader's tests.
#pragma once

#include <string>
#include <vector>

#include "kelvra/sql_dump_loader.h"
#include "load/load_variants.h"

namespace kelvra::testing {

struct RecordedRow {
    std::int64_t Number;
    std::string Text;
    std::string Day;
    // From OnRowFate; `FateCalls` counts its calls for this row.
    RowFate Fate = RowFate::Stored;
    int Slot = -1;
    int FateCalls = 0;
};

class LoadRecorder : public detail::PieceListener {
  public:
    explicit LoadRecorder(const RecordStore* store = nullptr) : store_(store) {}

    void OnLoadStarted() override { events.push_back("started"); }
    // The row texts are copied as they come: no piece need be kept.
    void OnTextPiece(const std::shared_ptr<const DumpText>&) override {}
    void OnRowRead(std::int64_t number, std::string_view text, std::string_view day) override {
        events.push_back("row");
        rows.push_back({number, std::string(text), std::string(day)});
    }
    // Kept with the row just read; a fate for any other row is counted as out of order.
    void OnRowFate(std::int64_t number, RowFate fate, int slot) override {
        if (rows.empty() || rows.back().Number != number) {
            ++fatesOutOfOrder;
            return;
        }
        rows.back().Fate = fate;
        rows.back().Slot = slot;
        ++rows.back().FateCalls;
    }
    void OnLoadFinished(const LoadSummary& summary) override {
        events.push_back("finished");
        if (store_ != nullptr) countAtFinish = store_->RecordCount();
        rowsStoredAtFinish = summary.RowsStored;
    }

    std::vector<std::string> events;
    std::vector<RecordedRow> rows;
    int countAtFinish = -1;
    int rowsStoredAtFinish = -1;
    int fatesOutOfOrder = 0;

  private:
    const RecordStore* store_;
};

}  // namespace kelvra::testing
