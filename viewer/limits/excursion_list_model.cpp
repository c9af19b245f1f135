/*
 * Turns a shared, read-only vector of excursions into table cells for a Qt view. SetExcursions
 * swaps the vector inside a model reset, and data then builds one cell's text at a time through
 * Text. WidestTexts reads the same rows to give column-sizing code a few candidate strings, so it
 * must form its texts with the same helpers as Text or the widths stop fitting. The vector pointer
 * is never null, which lets the row methods dereference it unchecked.
 */
#include "limits/excursion_list_model.h"

#include <QPixmap>
#include <algorithm>

#include "kelvra/csv_export.h"
#include "limits/level_badge.h"

namespace kelvra {
namespace {

// A string_view need not end in a null character, so the length is passed along; the bytes are
// read as UTF-8.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every timestamp is UTC, which the column's header says once.
QString TimeOf(const StampText& timestamp) {
    const std::string_view text = timestamp.View();
    QString time = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The four characters chopped are the space and "UTC": "12:00:00 UTC" becomes "12:00:00". A
    // stamp without that ending stays whole.
    if (time.endsWith(QLatin1String(" UTC"))) time.chop(4);
    return time;
}

QString RecordText(int record) {
    return QStringLiteral("#%1").arg(record);
}

}  // namespace

// The profile is kept by reference and must outlive the model, while the separator is copied. Both
// marks are drawn once here and handed out by data for each row; as they are QPixmaps, the GUI
// application must exist before the model does.
ExcursionListModel::ExcursionListModel(const TelemetryProfile& profile,
                                       const std::string& decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent),
      profile_(profile),
      decimalSeparator_(decimalSeparator),
      cautionMark_(LevelMarkPixmap(LimitLevel::Caution, kMarkSize)),
      alarmMark_(LevelMarkPixmap(LimitLevel::Alarm, kMarkSize)) {}

QStringList ExcursionListModel::WidestTexts(int column) const {
    const std::vector<Excursion>& rows = *excursions_;
    // Names and levels come from fixed sets, so these two columns are answered without looking at
    // the rows, even when there are none.
    if (column == kField) {
        QStringList names;
        for (const std::string_view name : profile_.FieldNames) names << FromView(name);
        return names;
    }
    if (column == kLevel) {
        return {FromView(LevelName(LimitLevel::Caution)), FromView(LevelName(LimitLevel::Alarm))};
    }
    // The measures below dereference the result of max_element, which for an empty vector would be
    // its end.
    if (rows.empty()) return {};
    // The row whose text of `column` is the widest by a measure that needs no text.
    const auto widestBy = [&rows](auto measure) {
        return *std::ranges::max_element(rows, {}, measure);
    };
    switch (column) {
        case kFirst:
        case kLast:
        case kWorstAt:
            // Record numbers are taken to go no higher than the capacity, so with a capacity of
            // 5000 the text "#5000" is as wide as any of them.
            return {RecordText(profile_.Capacity)};
        case kFirstTime:
        case kLastTime: {
            const auto stamp = [column](const Excursion& row) {
                return column == kFirstTime ? row.FirstTime : row.LastTime;
            };
            // Stamps are compared by their length in characters, and just the winner is converted
            // to a QString.
            return {TimeOf(
                stamp(widestBy([&](const Excursion& row) { return stamp(row).View().size(); })))};
        }
        case kRecords:
            // With digits of one width the largest count is also the widest: 1200 needs four
            // digits, 999 three.
            return {QString::number(widestBy(&Excursion::Records).Records())};
        // Neither measure is enough alone. For "-1.25" and "1234" the first has more characters
        // and the second more digits, and which is wider depends on the font's sign and separator.
        // Both are returned and the caller measures them.
        case kWorst: {
            // The text of most characters, and the text of most digits, which are the widest.
            std::string longest;
            std::string mostDigits;
            std::size_t digitsOfMost = 0;
            for (const Excursion& row : rows) {
                std::string text = CsvNumberText(row.WorstValue, decimalSeparator_);
                const auto digits = static_cast<std::size_t>(
                    std::ranges::count_if(text, [](char c) { return c >= '0' && c <= '9'; }));
                if (digits > digitsOfMost) {
                    digitsOfMost = digits;
                    // Copied, not moved, because the next test may still need the text for the
                    // longest.
                    mostDigits = text;
                }
                if (text.size() > longest.size()) longest = std::move(text);
            }
            return {QString::fromStdString(longest), QString::fromStdString(mostDigits)};
        }
        default:
            return {};
    }
}

void ExcursionListModel::SetExcursions(std::shared_ptr<const std::vector<Excursion>> excursions) {
    beginResetModel();
    // A null pointer becomes an empty vector, which keeps excursions_ dereferenceable. The swap
    // has to stay between the begin and end calls, as views drop their indexes and reread the row
    // count around them.
    excursions_ = excursions ? std::move(excursions) : std::make_shared<std::vector<Excursion>>();
    endResetModel();
}

int ExcursionListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children. Answering 0 for a valid parent keeps a tree view from finding the
    // whole list again beneath each row.
    return parent.isValid() ? 0 : static_cast<int>(excursions_->size());
}

int ExcursionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString ExcursionListModel::Text(const Excursion& excursion, int column) const {
    switch (column) {
        case kField: {
            // The cast turns a negative field into a huge index, so one comparison covers both
            // ends; a field outside the names shows its number instead.
            const auto field = static_cast<std::size_t>(excursion.Field);
            return field < profile_.FieldNames.size() ? FromView(profile_.FieldNames[field])
                                                      : QString::number(excursion.Field);
        }
        case kLevel:
            return FromView(LevelName(excursion.Level));
        case kFirst:
            return RecordText(excursion.FirstRecord);
        case kFirstTime:
            return TimeOf(excursion.FirstTime);
        case kLast:
            return RecordText(excursion.LastRecord);
        case kLastTime:
            return TimeOf(excursion.LastTime);
        case kRecords:
            return QString::number(excursion.Records());
        case kWorst:
            return QString::fromStdString(CsvNumberText(excursion.WorstValue, decimalSeparator_));
        case kWorstAt:
            return RecordText(excursion.WorstRecord);
        default:
            return {};
    }
}

QVariant ExcursionListModel::data(const QModelIndex& index, int role) const {
    // At does no bounds check, so the row is tested here first.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Excursion& excursion = At(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return Text(excursion, index.column());
        case Qt::DecorationRole:
            if (index.column() != kLevel) return {};
            // Just two marks exist, so a level other than Alarm gets the caution one.
            return excursion.Level == LimitLevel::Alarm ? alarmMark_ : cautionMark_;
            return {};
        case Qt::TextAlignmentRole:
            // Numbers go to the right so that their digits line up; names, levels and times go to
            // the left.
            switch (index.column()) {
                case kFirst:
                case kLast:
                case kRecords:
                case kWorst:
                case kWorstAt:
                    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return {};
    }
}

QVariant ExcursionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Indexed by section, so the order must follow the Column enum; a new column needs its caption
    // at the same place.
    static const char* const kHeaders[kColumnCount] = {
        "Field",   "Level", "First", "First time (UTC)", "Last", "Last time (UTC)",
        "Records", "Worst", "At"};
    if (section < 0 || section >= kColumnCount) return {};
    return QString::fromLatin1(kHeaders[section]);
}

}  // namespace kelvra
