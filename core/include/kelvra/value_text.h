// The display text of one stored value, as the value panel and the TLM report show it.
#pragma once

#include <string>
#include <string_view>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Returns the text of `value` for `field` of `profile`:
//  - fields in IntegerColumns: the value rounded to the nearest integer, exact halves to the
//    even neighbour (2.5 -> "2", -2.5 -> "-2"), as a plain decimal with a "-" for negatives,
//    over the whole 64-bit range;
//  - all other fields, and whole-number fields whose value is not finite or whose rounded
//    value lies outside the 64-bit range: fixed-point with exactly two decimals after
//    `decimalSeparator`, no grouping, no minus sign when every digit is zero; non-finite
//    values give "inf", "-inf" or "nan".
// Fields outside the profile are shown with two decimals. Never fails.
std::string ValueText(const TelemetryProfile& profile, int field, double value,
                      std::string_view decimalSeparator);

}  // namespace kelvra
