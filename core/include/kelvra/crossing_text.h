// How a value beyond a limit is said, its bound written as the CSV writes numbers.
#pragma once

#include <string>
#include <string_view>

#include "kelvra/limits.h"

namespace kelvra {

// "above red high 8600", "below yellow low 7000"; "" inside. Numbers as the CSV writes them,
// with `decimalSeparator`.
std::string DescribeCrossing(const LimitCrossing& crossing, std::string_view decimalSeparator);

}  // namespace kelvra
