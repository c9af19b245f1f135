// The days offered by the day selector: every day text met by any load, once, in the order
// first met. Days are compared exactly (with regard to case) and looked up in constant time,
// since every row of every load asks.
#pragma once

#include <QPointer>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

class QComboBox;

namespace kelvra {

class DayList {
  public:
    // Appends to `selector`, which must outlive the list or be destroyed first (then days are
    // still collected, just not shown). The selector gets the NoInsert policy: a typed text is
    // a day filter, never a new entry.
    explicit DayList(QComboBox* selector);

    // Appends `day` to the selector when it has not been met before; returns whether it was
    // new. The selector's text, current entry and signals are left alone: adding a day is not
    // a choice of the user.
    bool Add(std::string_view day);
    bool Contains(std::string_view day) const;
    std::size_t Count() const { return days_.size(); }

  private:
    // Lets look-ups take a string_view without making a string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    QPointer<QComboBox> selector_;
    std::unordered_set<std::string, Hash, std::equal_to<>> days_;
    // The day asked for last: the rows of a dump come day by day, so most rows ask for the
    // same day as the row before, which then needs no hashing. Elements of the set stay in
    // place as it grows.
    const std::string* lastDay_ = nullptr;
};

}  // namespace kelvra
