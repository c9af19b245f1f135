/*
 * Keeps a set of distinct day texts and mirrors each new one into a combo box, trying the last day
 * before hashing.
 */
#include "load/day_list.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "dump_list/file_bytes_text.h"

namespace kelvra {

DayList::DayList(QComboBox* selector) : selector_(selector) {
    if (selector_ != nullptr) selector_->setInsertPolicy(QComboBox::NoInsert);
}

bool DayList::Add(std::string_view day) {
    if (lastDay_ != nullptr && *lastDay_ == day) return false;
    const auto known = days_.find(day);
    if (known != days_.end()) {
        lastDay_ = &*known;
        return false;
    }
    // Points at the set's own string, since the text behind `day` may not outlive the call.
    lastDay_ = &*days_.emplace(day).first;
    if (selector_ != nullptr) {
        // Adding the first entry would make it current and overwrite the typed text.
        const QSignalBlocker quiet(selector_);
        const int current = selector_->currentIndex();
        const QString text = selector_->currentText();
        selector_->addItem(TextFromFileBytes(day));
        // This can replace the edit text, so the typed text goes back after it; -1 restores no
        // selection.
        selector_->setCurrentIndex(current);
        if (selector_->isEditable()) selector_->setEditText(text);
    }
    return true;
}

bool DayList::Contains(std::string_view day) const {
    return days_.find(day) != days_.end();
}

}  // namespace kelvra
