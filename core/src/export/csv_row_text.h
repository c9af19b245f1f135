// Taking the CSV export's number texts straight from the dump's text of a row where the dump
// already wrote them as the export writes them. Internal to the core.
//
// A number written in plain decimal form with at most fifteen digits, no leading zero, no
// trailing zero after a ".", and no more than three zeros between "0." and its first other
// digit reads as a double whose "%.15G" text is that very number: fifteen digits survive the
// round trip through a double, and such a value is shown in fixed form. Such a text (bar "-0",
// which the export writes as "0") is copied, with the decimal separator in place of "."; any
// other value is formatted from the double the loader stored, as always.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvra::detail {

// The longest number text copied as it stands: fifteen characters hold at most fifteen digits.
inline constexpr std::size_t kLongestCopiedNumber = 15;

// What one call of a number copier did.
struct CopiedNumbers {
    std::size_t Numbers = 0;  // numbers copied, each with the "," or ")" after it
    std::size_t Length = 0;   // characters read, equal to the characters written
    bool RowEnded = false;    // the last character read is the row's ")"
};

// Copies the numbers that stand at `p` (the start of a value) one after another, each followed
// by "," or ")", as long as each is of the form above, but at most `maxNumbers` and none past
// the row's ")". Writes each at `out` as its export text: "." becomes `separator` and the ","
// or ")" after it becomes ";". A separator of more than one character copies whole numbers
// only. Reads nothing at or past `end`; writes exactly Length characters.
// The fastest of the bodies below that this processor runs.
CopiedNumbers CopyExportNumbers(const char* p, const char* end, std::size_t maxNumbers,
                                std::string_view separator, char* out);

// One character at a time.
CopiedNumbers CopyExportNumbersPortable(const char* p, const char* end, std::size_t maxNumbers,
                                        std::string_view separator, char* out);

// 64 characters at a time, for processors with AVX-512 (F, BW) and BMI2. Only to be called
// when Processor().Avx512MaskScans.
CopiedNumbers CopyExportNumbersAvx512(const char* p, const char* end, std::size_t maxNumbers,
                                      std::string_view separator, char* out);

// The length of the number at `p` when it is of the form above and a "," or ")" follows it
// before `end`; 0 otherwise.
std::size_t ExportNumberLength(const char* p, const char* end);

// A number whose "%.15G" text takes the exponent form, copied into that form:
//  - written in exponent form, as dump tools write small and large floats ("1.92294e-06"): a
//    digit from 1 to 9, maybe a "." and more digits, then "e" or "E", a sign ("+" may be left
//    out) and one or two digits, for an exponent below -4 or from 15 on;
//  - written plainly below 0.0001 ("-0.00008"): "0.", at least four zeros, then digits;
// with fifteen digits at most, no trailing zero after the ".", and a "," or ")" after it.
// Such a text reads as a double whose "%.15G" text is its digits in exponent form: the first
// digit, "." and the others if any, "E", the sign and the exponent in two digits. Writes that
// text at `out`, with `separator` in place of ".", sets `written` to its length, and returns
// the length of the number read; 0, with nothing of worth written, for any other text.
// `out` must have room for 21 characters and the separator.
std::size_t CopyExponentForm(const char* p, const char* end, std::string_view separator, char* out,
                             std::size_t& written);

}  // namespace kelvra::detail
