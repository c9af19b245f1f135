// The window's side of a load: hands the loader's events (started, each row read and its fate,
// finished) to whatever the window wants done with them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "kelvra/sql_dump_loader.h"

namespace kelvra {

class WindowLoadListener : public LoadListener {
  public:
    struct Handlers {
        std::function<void()> Started;
        std::function<void(std::int64_t rowNumber, std::string_view rowText,
                           std::string_view dayText)>
            RowRead;
        std::function<void(std::int64_t rowNumber, RowFate fate, int slot)> Fate;
        std::function<void(const LoadSummary& summary)> Finished;
    };

    // Handlers left empty ignore their event.
    explicit WindowLoadListener(Handlers handlers) : handlers_(std::move(handlers)) {}

    void OnLoadStarted() override;
    void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                   std::string_view dayText) override;
    void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) override;
    void OnLoadFinished(const LoadSummary& summary) override;

  private:
    Handlers handlers_;
};

}  // namespace kelvra
