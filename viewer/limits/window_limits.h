// The window's side of field limits. Reads the limits file once at start; after every load
// checks the shown records against it, lists the excursions on the Limits page, marks each
// field's name with its worst level and adds a count to the status line; marks the value boxes
// of every record shown; and, on the navigator, Ctrl+Right and Ctrl+Left move to the next or
// previous record where the selected field is out of its range.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvra/limits.h"
#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

class QScrollBar;

namespace kelvra {

class FieldGrid;
class LimitMarks;
class LimitsPage;
class StatusLine;

class WindowLimits : public QObject {
    Q_OBJECT
  public:
    // Adds the Limits page to the grid's tab control, its controls filling `pageArea`. Every
    // reference must outlive this object. `navigator` is the record navigator's scroll bar.
    WindowLimits(const TelemetryProfile& profile, const RecordStore& store, FieldGrid& grid,
                 QScrollBar& navigator, StatusLine& statusLine, const std::string& decimalSeparator,
                 const QRect& pageArea, QObject* parent = nullptr);
    ~WindowLimits() override;

    // Reads the limits of the profile's table from the file at `path` (see limits.ini(5));
    // `named` when the settings file named it, so that its absence is worth a word. Returns
    // what the status line says at start: the file's bad lines, or why it was not read; empty
    // when there is nothing to say (no file at all is no limits, silently).
    QString ReadFile(const QString& path, bool named);
    const Limits& Fields() const { return limits_; }

    // Checks the record just stored in `slot` while a load runs, so that Evaluate need not
    // read the store again. Slot 1 starts a new load.
    void CheckStoredRecord(int slot);
    // Checks records 1 .. RecordCount against the limits (taking what CheckStoredRecord found
    // when it saw exactly those records): the page's list, the marks of the field names. A
    // load that stored nothing clears them all.
    void Evaluate();
    // The count the status line adds after a load, "3 fields out of limits (1 red)"; empty
    // without limits or records.
    QString StatusNote() const;
    const std::vector<Excursion>& Excursions() const { return *excursions_; }

    // Marks the value boxes as the values of the record in `slot` stand (0: none shown).
    void ShowRecord(int slot);
    void SetSelectedField(int field) { selectedField_ = field; }
    // Moves the navigator to the next (`forward`) or previous record where the selected field
    // is out of its range and returns it; when there is none, or the field has no limits,
    // says so in the status line and returns 0.
    int StepOutside(bool forward);

    LimitsPage& Page() const { return *page_; }
    const LimitMarks& Marks() const { return *marks_; }

  signals:
    // An excursion of the Limits page was chosen: its field and its worst record.
    void ExcursionChosen(int field, int record);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowSource();
    QString FieldName(int field) const;

    const TelemetryProfile& profile_;
    const RecordStore& store_;
    QScrollBar& navigator_;
    StatusLine& statusLine_;
    Limits limits_;
    QString sourceText_;
    // Shared with the Limits page's list.
    std::shared_ptr<const std::vector<Excursion>> excursions_ =
        std::make_shared<const std::vector<Excursion>>();
    bool evaluated_ = false;
    // Records 1 .. checkedRecords_ of the running load, checked as they were stored.
    std::optional<ExcursionTracker> tracker_;
    int checkedRecords_ = 0;
    int selectedField_ = -1;
    std::unique_ptr<LimitMarks> marks_;
    LimitsPage* page_;
};

}  // namespace kelvra
