/*
 * Hands the text's bounds to ScanNumber; without a leading number both results are zero.
 */
#include "kelvra/number_reader.h"

#include "load/number_scan.h"

namespace kelvra {

NumberReading ReadNumberPrefix(std::string_view text) {
    const detail::ScannedNumber number = detail::ScanNumber(text.data(), text.data() + text.size());
    return {number.Value, number.Consumed};
}

}  // namespace kelvra
