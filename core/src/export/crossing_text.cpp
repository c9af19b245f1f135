/*
 * Words a limit crossing as direction, bound and value, or as empty text when the level is inside.
 */
#include "kelvra/crossing_text.h"

#include "kelvra/csv_export.h"

namespace kelvra {

std::string DescribeCrossing(const LimitCrossing& crossing, std::string_view decimalSeparator) {
    if (crossing.Level == LimitLevel::Inside) return {};
    // A bound not ending in "high" reads as "below".
    const bool high = crossing.Bound.ends_with("high");
    return std::string(high ? "above " : "below ") + std::string(crossing.Bound) + " " +
           CsvNumberText(crossing.BoundValue, decimalSeparator);
}

}  // namespace kelvra
