// A load listener that hears of each stored row together with its text, for whoever takes the
// records by slot as a load stores them (the streamed export). Internal to the core.
#pragma once

#include <cstdint>
#include <string_view>

#include "load/load_variants.h"

namespace kelvra::detail {

class StoredRowListener : public PieceListener {
  public:
    void OnRowRead(std::int64_t, std::string_view rowText, std::string_view) override {
        lastRowText_ = rowText;
    }
    // Derived listeners that watch the fates too call this first.
    void OnRowFate(std::int64_t, RowFate fate, int slot) override {
        if (fate == RowFate::Stored && slot >= 1) OnRowStored(slot, lastRowText_);
    }

  protected:
    // The row just read was stored in `slot` (1, 2, 3 ...); `rowText` points into the load's
    // text.
    virtual void OnRowStored(int slot, std::string_view rowText) = 0;

  private:
    std::string_view lastRowText_;
};

}  // namespace kelvra::detail
