// The tab page "Limits", after "Dump": a line that says which limits file applies (or why none
// does) and what the last load found, over the list of every excursion of the shown records
// out of a field's range, red first, then by time. A double click or Enter on an excursion asks
// for its field and its worst record.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "kelvra/limits.h"
#include "kelvra/telemetry_profile.h"

class QLabel;
class QModelIndex;
class QTabWidget;
class QTreeView;

namespace kelvra {

class ExcursionListModel;

class LimitsPage : public QObject {
    Q_OBJECT
  public:
    // Adds the page to `tabControl`; its controls fill `area` (in the tab control's
    // coordinates). `decimalSeparator` is the user's, for the worst values.
    LimitsPage(const TelemetryProfile& profile, QTabWidget& tabControl, const QRect& area,
               const std::string& decimalSeparator);

    QTreeView* List() const { return list_; }
    QLabel* SourceLabel() const { return source_; }
    const ExcursionListModel& Rows() const { return *rows_; }

    // The line above the list.
    void SetSource(const QString& text);
    // Lists `excursions` in their order, the first one current.
    void ShowExcursions(std::shared_ptr<const std::vector<Excursion>> excursions);

  signals:
    // The user chose an excursion of `field` whose worst value is in record `record`.
    void ExcursionChosen(int field, int record);

  private:
    void Choose(const QModelIndex& index);
    // Makes every column as wide as its widest text in any row, without measuring each row.
    void FitColumns();

    QLabel* source_;
    QTreeView* list_;
    ExcursionListModel* rows_;
};

}  // namespace kelvra
