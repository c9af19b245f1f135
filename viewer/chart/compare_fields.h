// The fields a chart compares with its selected field: up to three more, each keeping the colour
// it was given for as long as it stays.
#pragma once

#include <QColor>
#include <vector>

namespace kelvra {

class CompareFields {
  public:
    // Fields a chart shows at most: the selected one and three added.
    static constexpr int kMaxFields = 4;

    struct Added {
        int Field = 0;
        int Slot = 0;  // 0 .. kMaxFields - 2: which of the added fields' colours it wears
    };

    enum class Change {
        Added,
        Removed,
        Full,      // already kMaxFields fields: nothing added
        Selected,  // the selected field itself: nothing changes
    };

    // Adds `field` when it is not yet added, removes it when it is; `selected` is the chart's
    // selected field, which is never added.
    Change Toggle(int field, int selected);
    // Back to the selected field alone.
    void Clear();
    // Drops the added fields that are `selected` or no field below `fieldCount`.
    void KeepFor(int selected, int fieldCount);

    // In the order they were added.
    const std::vector<Added>& Fields() const { return added_; }
    bool Contains(int field) const;

    // The colour of added slot `slot`: apart from each other, from the selected field's blue,
    // from the cursor's orange and from the limits' amber and red.
    static QColor ColourOf(int slot);

  private:
    std::vector<Added> added_;
};

}  // namespace kelvra
