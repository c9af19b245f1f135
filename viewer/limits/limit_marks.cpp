/*
 * Applies limit levels to two places in the field grid: accents and notes on value boxes for one
 * record, and badges on field names for the worst level of many. SetLimits comes first, as it
 * works out which fields have both limits and a box; ShowRecord then visits just those. boxLevels_
 * and badges_ have one entry per profile field and remember what is shown, so that changes can be
 * skipped and levels queried.
 */
#include "limits/limit_marks.h"

#include <QRadioButton>
#include <QString>

#include "grid/field_grid.h"
#include "kelvra/crossing_text.h"
#include "limits/level_badge.h"
#include "look/window_style.h"
#include "widgets/fit_text_box.h"

namespace kelvra {

TextAccent AccentOf(LimitLevel level) {
    switch (level) {
        case LimitLevel::Caution:
            return {.Text = kCautionText,
                    .Fill = {},
                    .Frame = kCautionColour,
                    .FrameStyle = Qt::DashLine};
        case LimitLevel::Alarm:
            return {.Text = Qt::white,
                    .Fill = kAlarmColour,
                    .Frame = kAlarmColour,
                    .FrameStyle = Qt::SolidLine};
        case LimitLevel::Inside:
            break;
    }
    return {};
}

// A negative field count is raised to 0 before the cast, which would otherwise ask for an enormous
// vector. badges_ takes its size from boxLevels_, so boxLevels_ must stay declared before it.
LimitMarks::LimitMarks(const TelemetryProfile& profile, const RecordStore& store, FieldGrid& grid,
                       const std::string& decimalSeparator)
    : profile_(profile),
      store_(store),
      grid_(grid),
      decimalSeparator_(decimalSeparator),
      boxLevels_(static_cast<std::size_t>(std::max(profile.FieldCount, 0)), LimitLevel::Inside),
      badges_(boxLevels_.size(), nullptr) {}

LimitMarks::~LimitMarks() = default;

void LimitMarks::SetLimits(const Limits* limits) {
    // Clearing has to come before limitedFields_ is rebuilt: a field limited before but not now
    // would otherwise drop out of the list with its accent still on.
    ShowRecord(0);
    SetWorstLevels({});
    limits_ = limits;
    limitedFields_.clear();
    if (!limits_) return;
    for (int field = 0; field < profile_.FieldCount; ++field) {
        // Passing both tests here is what lets ShowRecord and SetBoxLevel dereference the limits
        // and the box unchecked. If the limits' content changes, SetLimits must run again.
        if (limits_->Of(field) && grid_.ValueBox(field)) limitedFields_.push_back(field);
    }
}

void LimitMarks::ShowRecord(int slot) {
    const bool shown = limits_ && store_.HasSlot(slot);
    for (const int field : limitedFields_) {
        // A record can have fewer values than the profile has fields: with a width of 40, field 40
        // and those after it have nothing to read and are cleared.
        if (!shown || field >= store_.RecordWidth()) {
            SetBoxLevel(field, LimitLevel::Inside, {});
            continue;
        }
        const double value = store_.Value(slot, field);
        const LimitLevel level = limits_->LevelOf(field, value);
        // The note names the bound, not the value: it is worked out only off the fast road.
        QString note;
        if (level != LimitLevel::Inside) {
            note = QString::fromStdString(
                DescribeCrossing(CrossingOf(*limits_->Of(field), value), decimalSeparator_));
        }
        SetBoxLevel(field, level, note);
    }
}

void LimitMarks::SetBoxLevel(int field, LimitLevel level, const QString& note) {
    LimitLevel& shown = boxLevels_[static_cast<std::size_t>(field)];
    // Only Inside may be skipped. A box that stays at caution can have gone from a low bound to a
    // high one, and its note must then change although its level does not.
    if (shown == level && level == LimitLevel::Inside) return;
    shown = level;
    FitTextBox* box = grid_.ValueBox(field);
    box->SetAccent(AccentOf(level));
    box->SetNote(note);
}

void LimitMarks::SetWorstLevels(const std::vector<LimitLevel>& worst) {
    for (int field = 0; field < static_cast<int>(badges_.size()); ++field) {
        // Fields past the end of the list count as Inside, which is how an empty list clears every
        // badge.
        const LimitLevel level = field < static_cast<int>(worst.size())
                                     ? worst[static_cast<std::size_t>(field)]
                                     : LimitLevel::Inside;
        // A reference to the pointer, so that a badge created below is stored in the vector.
        LevelBadge*& badge = badges_[static_cast<std::size_t>(field)];
        if (!badge) {
            // Nothing is created to show nothing; a badge that exists is kept and hidden by
            // SetLevel.
            if (level == LimitLevel::Inside) continue;
            QRadioButton* option = grid_.OptionButton(field);
            if (!option) continue;
            badge = new LevelBadge(option);
        }
        badge->SetLevel(level);
    }
}

LimitLevel LimitMarks::BoxLevel(int field) const {
    if (field < 0 || field >= static_cast<int>(boxLevels_.size())) return LimitLevel::Inside;
    return boxLevels_[static_cast<std::size_t>(field)];
}

LimitLevel LimitMarks::NameLevel(int field) const {
    if (field < 0 || field >= static_cast<int>(badges_.size())) return LimitLevel::Inside;
    const LevelBadge* badge = badges_[static_cast<std::size_t>(field)];
    return badge ? badge->Level() : LimitLevel::Inside;
}

}  // namespace kelvra
