/*
 * Connects a limits file, the record store, the grid's marks and the limits page. ReadFile sets
 * the limits; CheckStoredRecord may then follow a load record by record, and Evaluate closes it by
 * producing the excursions that the page, the name marks and the status note share. If the records
 * did not arrive in order from 1, Evaluate scans the store instead. Ctrl with an arrow key on the
 * navigator steps to the next record where the selected field is out of its limits.
 */
#include "limits/window_limits.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "grid/field_grid.h"
#include "limits/limit_marks.h"
#include "limits/limits_page.h"
#include "platform/native_path.h"
#include "widgets/status_line.h"

namespace kelvra {
namespace {

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

WindowLimits::WindowLimits(const TelemetryProfile& profile, const RecordStore& store,
                           FieldGrid& grid, QScrollBar& navigator, StatusLine& statusLine,
                           const std::string& decimalSeparator, const QRect& pageArea,
                           QObject* parent)
    : QObject(parent),
      profile_(profile),
      store_(store),
      navigator_(navigator),
      statusLine_(statusLine),
      limits_(profile.FieldCount),
      marks_(std::make_unique<LimitMarks>(profile, store, grid, decimalSeparator)),
      page_(new LimitsPage(profile, *grid.TabControl(), pageArea, decimalSeparator)) {
    connect(page_, &LimitsPage::ExcursionChosen, this, &WindowLimits::ExcursionChosen);
    navigator_.installEventFilter(this);
    sourceText_ = QStringLiteral("No limits file");
    ShowSource();
}

// Defaulted here, where the include makes LimitMarks a complete type that its unique_ptr can
// delete.
WindowLimits::~WindowLimits() = default;

// Returns the status text, empty if there is nothing to report. `named` matters for a missing file
// alone: it is then reported in the status, and otherwise just on the page.
QString WindowLimits::ReadFile(const QString& path, bool named) {
    const QString shown = PathForDisplay(path);
    const LimitsReading reading = ReadLimitsFile(PathToNative(path).toStdString(), profile_);
    limits_ = reading.Fields;
    // A tracker begun under the previous limits must not carry on under the new ones.
    tracker_.reset();
    // Called after limits_ is replaced, because the marks keep a pointer to it and list the
    // limited fields at once. This also clears the marks; they come back through ShowRecord and
    // Evaluate.
    marks_->SetLimits(limits_.Empty() ? nullptr : &limits_);
    QString status;
    if (!reading.Found) {
        sourceText_ = QStringLiteral("No limits file: %1 does not exist").arg(shown);
        if (named) status = shown + QStringLiteral(": the limits file does not exist");
    } else if (!reading.Refusal.empty()) {
        sourceText_ =
            shown + QStringLiteral(" was not read: ") + QString::fromStdString(reading.Refusal);
        status = shown + QStringLiteral(": limits file not read: ") +
                 QString::fromStdString(reading.Refusal);
    } else {
        int limited = 0;
        for (int field = 0; field < limits_.FieldCount(); ++field) limited += !!limits_.Of(field);
        // The path is put in by the arg call that fills the last places, all in one pass, so a
        // path that itself contains "%2" is not taken for a place to fill.
        sourceText_ = limited == 0 ? QStringLiteral("%1 sets no limits for the %2 table")
                                         .arg(shown, FromView(profile_.TableName))
                                   : QStringLiteral("Limits of %1 %2 from %3")
                                         .arg(limited)
                                         .arg(limited == 1 ? QStringLiteral("field")
                                                           : QStringLiteral("fields"),
                                              shown);
    }
    if (!reading.Problems.empty()) {
        const QString first = QString::fromStdString(DescribeProblem(reading.Problems.front()));
        const qsizetype count = static_cast<qsizetype>(reading.Problems.size());
        const QString problems =
            count == 1
                ? first
                : QStringLiteral("%1 lines apply nothing, the first: %2").arg(count).arg(first);
        // Replaces any status set above, while the source text keeps its beginning and has the
        // problems added to it.
        status =
            shown + QStringLiteral(": ") + problems + QStringLiteral("; the other lines apply");
        sourceText_ += QStringLiteral("; ") + problems;
    }
    ShowSource();
    if (!status.isEmpty()) statusLine_.Show(status, shown);
    return status;
}

// Expects slots 1, 2, 3 and so on. Slot 1 starts a fresh tracker, even in the middle of a run. If
// 5 follows 3, the tracker is dropped, and 6 finds none and returns as well, until a new slot 1.
void WindowLimits::CheckStoredRecord(int slot) {
    if (limits_.Empty()) return;
    if (slot == 1) {
        tracker_.emplace(limits_);
        checkedRecords_ = 0;
    }
    // Records stored out of turn: Evaluate reads the store instead.
    if (!tracker_ || slot != checkedRecords_ + 1) {
        tracker_.reset();
        return;
    }
    tracker_->Add(slot, store_.Record(slot).Values, store_.Timestamp(slot));
    checkedRecords_ = slot;
}

void WindowLimits::Evaluate() {
    const int count = store_.RecordCount();
    evaluated_ = count > 0 && !limits_.Empty();
    std::vector<Excursion> found;
    if (evaluated_) {
        // The tracker's result counts only if it saw as many records as the store now holds: 500
        // tracked of 500 stored is used, 499 of 500 leads to a full scan.
        found = tracker_ && checkedRecords_ == count ? tracker_->Finish()
                                                     : FindExcursions(limits_, store_, count);
    }
    // A finished tracker is not used twice; the next load makes its own at slot 1.
    tracker_.reset();
    checkedRecords_ = 0;
    // Page and window share this one vector, so a long list is not copied. It is set even when
    // nothing was evaluated, so older excursions do not stay on show.
    excursions_ = std::make_shared<const std::vector<Excursion>>(std::move(found));
    marks_->SetWorstLevels(WorstLevels(*excursions_, profile_.FieldCount));
    if (count == 0) marks_->ShowRecord(0);
    page_->ShowExcursions(excursions_);
    // Comes last, because the note it adds is made from evaluated_ and excursions_.
    ShowSource();
}

QString WindowLimits::StatusNote() const {
    // Keeps "not checked" apart from "checked": without records or limits there is no note at all.
    if (!evaluated_) return {};
    return QString::fromStdString(OutOfLimitsNote(*excursions_, profile_.FieldCount));
}

void WindowLimits::ShowSource() {
    const QString note = StatusNote();
    page_->SetSource(note.isEmpty() ? sourceText_
                                    : sourceText_ + QStringLiteral(". Shown records: ") + note);
}

void WindowLimits::ShowRecord(int slot) {
    marks_->ShowRecord(slot);
}

QString WindowLimits::FieldName(int field) const {
    // A negative field becomes a huge index and so gives an empty name.
    const auto index = static_cast<std::size_t>(field);
    return index < profile_.FieldNames.size() ? FromView(profile_.FieldNames[index]) : QString();
}

// Returns the record moved to, or 0 if the navigator stays put; 0 is free for this as records
// count from 1. A negative selectedField_ means that no field is selected.
int WindowLimits::StepOutside(bool forward) {
    const int count = store_.RecordCount();
    if (count == 0 || selectedField_ < 0) return 0;
    if (!limits_.Of(selectedField_)) {
        statusLine_.Show(FieldName(selectedField_) + QStringLiteral(" has no limits"));
        return 0;
    }
    // The search starts from the navigator's present value, so repeated steps walk from one record
    // outside the limits to the next.
    const int record =
        NextRecordOutside(limits_, store_, count, selectedField_, navigator_.value(), forward);
    if (record == 0) {
        statusLine_.Show(QStringLiteral("No %1 record where %2 is out of its limits")
                             .arg(forward ? QStringLiteral("later") : QStringLiteral("earlier"),
                                  FieldName(selectedField_)));
        return 0;
    }
    navigator_.setValue(record);
    return record;
}

bool WindowLimits::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &navigator_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be Control alone, so Ctrl+Shift with an arrow goes on to the scroll
        // bar.
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)) {
            StepOutside(key->key() == Qt::Key_Right);
            // Consumed even if no record was found, or the scroll bar would also act on the arrow
            // key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvra
