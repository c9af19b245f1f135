/*
 * Pairs each row's text with its slot: OnRowRead keeps the text, and the OnRowFate that follows,
 * before another row is read, files it under slot - 1.
 */
#include "kelvra/stored_row_texts.h"

namespace kelvra {

void StoredRowListener::OnRowRead(std::int64_t, std::string_view rowText, std::string_view) {
    lastRowText_ = rowText;
}

void StoredRowListener::OnRowFate(std::int64_t, RowFate fate, int slot) {
    if (fate == RowFate::Stored && slot >= 1) OnRowStored(slot, lastRowText_);
}

void StoredRowTexts::OnRowStored(int slot, std::string_view rowText) {
    const auto index = static_cast<std::size_t>(slot - 1);
    if (texts_.size() <= index) texts_.resize(index + 1);
    texts_[index] = rowText;
}

}  // namespace kelvra
