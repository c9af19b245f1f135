/*
 * Turns a line of the Dump list into a record slot or a sentence saying why there is none. The
 * model supplies what the load noted for the line, and the checks go from no outcome, over an
 * earlier load and an unknown fate, to the fate itself; the first that applies answers. The store
 * is asked at the time of the call, so the same line can answer differently once the store has
 * changed.
 */
#include "dump_list/dump_row_locator.h"

#include "dump_list/dump_list_model.h"

namespace kelvra {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

DumpRowLocator::DumpRowLocator(const TelemetryProfile& profile, const RecordStore& store,
                               const DumpListModel& lines)
    : profile_(profile), store_(store), lines_(lines) {}

DumpRowTarget DumpRowLocator::Locate(int line, const std::string& lastDayFilter) const {
    const DumpListModel::RowOutcome outcome = lines_.OutcomeOf(line);
    // Row number 0 without a fate is what OutcomeOf returns for a line outside the list.
    if (outcome.RowNumber == 0 && !outcome.Fate) return {};
    const QString row = QStringLiteral("row %1").arg(outcome.RowNumber);
    // Comes before the fate, because a slot noted in an earlier load could now name a different
    // row's record.
    if (!outcome.OfLastLoad) {
        return {0, row + QStringLiteral(" belongs to an earlier load; the records shown come "
                                        "from the last load")};
    }
    if (!outcome.Fate) {
        return {0, row + QStringLiteral(": the loader did not say whether it was stored")};
    }
    switch (*outcome.Fate) {
        case RowFate::Stored: {
            const int count = store_.RecordCount();
            // The noted slot can outlive its record: with 10 records left, slot 12 falls through
            // to the "no longer loaded" status.
            if (outcome.Slot >= 1 && outcome.Slot <= count && store_.HasSlot(outcome.Slot)) {
                return {outcome.Slot,
                        row + QStringLiteral(" is record %1 of %2").arg(outcome.Slot).arg(count)};
            }
            return {
                0,
                row +
                    QStringLiteral(" was record %1, which is no longer loaded").arg(outcome.Slot)};
        }
        case RowFate::LeftOutByRowFilter: {
            if (!profile_.RowFilter)
                return {0, row + QStringLiteral(" was left out by the filter")};
            const RowFilterRule& rule = *profile_.RowFilter;
            // An index outside the field names must not be used to read them; the word "filter"
            // then takes the name's place.
            const bool named = rule.ValueIndex >= 0 &&
                               rule.ValueIndex < static_cast<int>(profile_.FieldNames.size());
            const QString name =
                named ? FromUtf8(profile_.FieldNames[rule.ValueIndex]) : QStringLiteral("filter");
            return {0, row + QStringLiteral(" was left out: its %1 value is above %2")
                                 .arg(name)
                                 .arg(rule.MaxValue)};
        }
        case RowFate::OtherDay:
            return {
                0,
                row +
                    QStringLiteral(" belongs to another day than %1").arg(FromUtf8(lastDayFilter))};
        case RowFate::Malformed:
            return {0, row + QStringLiteral(" is malformed or cut off and was not loaded")};
        case RowFate::PastCapacity:
            return {0, row + QStringLiteral(" was not stored: the store holds %1 records")
                                 .arg(store_.Capacity())};
    }
    // Reached for a fate value that no case names; the target is then empty, as for a line outside
    // the list.
    return {};
}

}  // namespace kelvra
