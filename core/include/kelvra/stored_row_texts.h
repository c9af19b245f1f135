// Load listeners for the rows stored and their texts: StoredRowTexts keeps the dump's text of
// each row stored, by slot, which WriteCsvExport copies numbers from (its rowTexts).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelvra/sql_dump_loader.h"

namespace kelvra {

// A load listener that hears of each stored row together with its text (LoadListener::
// OnRowRead's), for whoever takes the rows by slot. Derived listeners that watch reads or
// fates too call these first.
class StoredRowListener : public LoadListener {
  public:
    void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                   std::string_view dayText) override;
    void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) override;

  protected:
    // The row just read was stored in `slot` (1, 2, 3 ...); `rowText` points into the load's
    // text.
    virtual void OnRowStored(int slot, std::string_view rowText) = 0;

  private:
    std::string_view lastRowText_;
};

class StoredRowTexts : public StoredRowListener {
  public:
    // The text of slot k's row at k - 1, for the slots stored since the listener was made.
    // The texts point into the load's text: they are valid as long as the load summary's
    // Text is kept.
    std::span<const std::string_view> Texts() const { return texts_; }

  protected:
    void OnRowStored(int slot, std::string_view rowText) override;

  private:
    std::vector<std::string_view> texts_;
};

}  // namespace kelvra
