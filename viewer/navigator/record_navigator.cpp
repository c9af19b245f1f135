/*
 * Fills the value panel from a scroll bar whose value is the slot number. A change of that value
 * runs RefreshNavigator, which fits the range to the store, writes the position box and calls
 * ShowRecord to copy the slot's values into the grid. ShowNoRecord empties the panel and sets a
 * flag that makes ShowRecord return early while the store's count is 0.
 */
#include "navigator/record_navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "grid/field_grid.h"
#include "kelvra/value_text.h"
#include "look/window_fonts.h"
#include "widgets/fit_text_box.h"
#include "widgets/navigator_scroll_bar.h"

namespace kelvra {

RecordNavigator::RecordNavigator(const TelemetryProfile& profile, const RecordStore& store,
                                 FieldGrid& grid, QLabel& timestampLabel,
                                 const QString& decimalSeparator, QWidget* client)
    : QObject(client),
      profile_(profile),
      store_(store),
      grid_(grid),
      timestampLabel_(timestampLabel),
      decimalSeparator_(decimalSeparator.toStdString()),
      scrollBar_(new NavigatorScrollBar(client)),
      recordBox_(new FitTextBox(NarrowFont(8.25), client)) {
    scrollBar_->setObjectName(QStringLiteral("HScroll1"));
    recordBox_->setObjectName(QStringLiteral("Text2"));
    recordBox_->setReadOnly(true);
    recordBox_->setFrame(false);
    recordBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &RecordNavigator::RefreshNavigator);
}

QScrollBar* RecordNavigator::ScrollBar() const {
    return scrollBar_;
}

int RecordNavigator::Position() const {
    return scrollBar_->value();
}

void RecordNavigator::RefreshNavigator() {
    const int maximum = store_.RecordCount();
    {
        // Narrowing the range may move the position; that move is part of this refresh, not a
        // change of its own.
        const QSignalBlocker blocker(scrollBar_);
        // Qt lowers a slider's minimum when given a smaller maximum. With 0 records and a minimum
        // of 1, the maximum therefore stays 1.
        scrollBar_->setMaximum(std::max(maximum, scrollBar_->minimum()));
    }
    // Read after the range is set, which may have clamped it: position 12 becomes 10 when 10
    // records remain.
    const int position = scrollBar_->value();
    if (maximum < position) return;  // no record to show
    recordBox_->setText(QStringLiteral("#%1 / %2").arg(position).arg(maximum));
    ShowRecord();
}

void RecordNavigator::ShowRecord() {
    // A count of 0 alone does not stop the method; it does so only after ShowNoRecord.
    if (showsNoRecord_ && store_.RecordCount() == 0) return;
    showsNoRecord_ = false;
    const int slot = scrollBar_->value();
    if (!store_.HasSlot(slot)) return;
    // The smaller width keeps the index valid for both the profile and the stored record.
    const int width = std::min(profile_.RecordWidth, store_.RecordWidth());
    for (int index = 0; index < width; ++index) {
        if (!grid_.HasCell(index)) continue;
        const std::string text =
            ValueText(profile_, index, store_.Value(slot, index), decimalSeparator_);
        grid_.SetValueText(index, QString::fromStdString(text));
    }
    const std::string_view timestamp = store_.Timestamp(slot);
    // A string_view need not end in a NUL, so its size is passed along.
    timestampLabel_.setText(
        QString::fromUtf8(timestamp.data(), static_cast<qsizetype>(timestamp.size())));
    emit RecordShown(slot);
}

void RecordNavigator::ShowNoRecord() {
    // Set before the signal, so that a receiver calling ShowRecord on an empty store does not
    // refill the panel.
    showsNoRecord_ = true;
    grid_.ClearValueTexts();
    recordBox_->clear();
    timestampLabel_.clear();
    emit RecordShown(0);
}

}  // namespace kelvra
