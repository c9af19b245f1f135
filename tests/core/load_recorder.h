// A load listener that keeps a copy of everything a load reports, for the loader's tests.
#pragma once

#include <string>
#include <vector>

#include "kelvra/sql_dump_loader.h"

namespace kelvra::testing {

struct RecordedRow {
    std::int64_t Number;
    std::string Text;
    std::string Day;
};

class LoadRecorder : public LoadListener {
  public:
    explicit LoadRecorder(const RecordStore* store = nullptr) : store_(store) {}

    void OnLoadStarted() override { events.push_back("started"); }
    void OnRowRead(std::int64_t number, std::string_view text, std::string_view day) override {
        events.push_back("row");
        rows.push_back({number, std::string(text), std::string(day)});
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

  private:
    const RecordStore* store_;
};

}  // namespace kelvra::testing
