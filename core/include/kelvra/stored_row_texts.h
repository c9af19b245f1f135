// A load listener that keeps the dump's text of each row stored, by slot: what WriteCsvExport
// copies numbers from (its rowTexts).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelvra/sql_dump_loader.h"

namespace kelvra {

class StoredRowTexts : public LoadListener {
  public:
    void OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                   std::string_view dayText) override;
    // Derived listeners that watch fates too call this first.
    void OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) override;

    // The text of slot k's row at k - 1, for the slots stored since the listener was made.
    // The texts point into the load's text: they are valid as long as the load summary's
    // Text is kept.
    std::span<const std::string_view> Texts() const { return texts_; }

  private:
    std::string_view lastRowText_;
    std::vector<std::string_view> texts_;
};

}  // namespace kelvra
