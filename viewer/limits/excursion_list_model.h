// The rows of the Limits page's list: one per excursion out of a field's range, with its field,
// level, first and last record and time, number of records and worst value with its record.
// Texts are made when the view asks for them, so that a long list costs nothing until shown.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "kelvra/limits.h"
#include "kelvra/telemetry_profile.h"

namespace kelvra {

class ExcursionListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        kField,
        kLevel,
        kFirst,
        kFirstTime,
        kLast,
        kLastTime,
        kRecords,
        kWorst,
        kWorstAt
    };
    static constexpr int kColumnCount = kWorstAt + 1;

    ExcursionListModel(const TelemetryProfile& profile, const std::string& decimalSeparator,
                       QObject* parent = nullptr);

    // Shows `excursions` (none for nullptr), which the model shares with whoever found them.
    void SetExcursions(std::shared_ptr<const std::vector<Excursion>> excursions);
    // The excursion of row `row` (from 0); the row must exist.
    const Excursion& At(int row) const { return (*excursions_)[static_cast<std::size_t>(row)]; }

    // Texts that no text of `column` in any row is wider than, in a font whose digits share one
    // width: the widest field name, the longest record number, the values of largest
    // number, the worst values of most characters and of most digits. Makes no text of a row
    // but its worst value's, for a list of a million rows.
    QStringList WidestTexts(int column) const;
    // The mark drawn before the level's name.
    static constexpr int kMarkSize = 12;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString Text(const Excursion& excursion, int column) const;

    const TelemetryProfile& profile_;
    std::string decimalSeparator_;
    QPixmap cautionMark_;
    QPixmap alarmMark_;
    std::shared_ptr<const std::vector<Excursion>> excursions_ =
        std::make_shared<std::vector<Excursion>>();
};

}  // namespace kelvra
