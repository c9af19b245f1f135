// The loader's fast road through the rows that real dumps are made of. Internal to the core.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kelvra::detail {

// Where the parts of a row read by ParseCommonRow stand in the text.
struct CommonRow {
    std::size_t End = 0;        // just after the row's ")"
    std::size_t DateStart = 0;  // the date value (quotes included) is [DateStart, DateEnd)
    std::size_t DateEnd = 0;
    bool HasDate = false;        // false when the row has fewer values than dateColumn + 1
    std::size_t ValueCount = 0;  // the row's values, counted from its "(" to its ")"
};

// Reads the row whose "(" is at `open` in `text` when it has the common form: at most
// values.size() values, each of them a number (as the number reader reads it, with no blank
// before it), NULL, or a quoted text that no line break cuts (\x and '' escapes allowed),
// and each followed at once by "," or ")". Writes value i of the row into values[i] (0 for
// NULL and quoted texts, 0 for the values the row does not reach) and returns true.
//
// Returns false for any other row: a blank around a value, any other kind of value, a row
// that is cut off or malformed, more values than values.size(). `values` may then hold
// anything; the caller reads such a row by the full grammar, which gives the same values and
// parts for every row accepted here.
//
// Runs the fastest of the readers below that the processor can run; all of them give the
// same result for every row.
bool ParseCommonRow(std::string_view text, std::size_t open, std::span<double> values,
                    int dateColumn, CommonRow& row);

// The form of all the readers below.
using RowReader = bool (*)(std::string_view text, std::size_t open, std::span<double> values,
                           int dateColumn, CommonRow& row);

// The reader for every x86-64 processor (SSE2), and for other processors.
bool ParseCommonRowPortable(std::string_view text, std::size_t open, std::span<double> values,
                            int dateColumn, CommonRow& row);

// The reader for x86-64 processors with AVX2 and BMI2. Only to be called when
// Processor().Avx2.
bool ParseCommonRowAvx2(std::string_view text, std::size_t open, std::span<double> values,
                        int dateColumn, CommonRow& row);

// The reader for x86-64 processors with AVX-512 (F, BW, DQ, VL, VBMI2, BITALG) besides AVX2
// and BMI2. Only to be called when Processor().Avx512.
bool ParseCommonRowAvx512(std::string_view text, std::size_t open, std::span<double> values,
                          int dateColumn, CommonRow& row);

// Steps that both readers take, for the values that are no short number.

// Reads the number that starts at `p`, with no blank before it, as the number reader reads
// it; returns its end, or nullptr when no number starts there.
const char* ReadGeneralNumber(const char* p, const char* end, double& value);

}  // namespace kelvra::detail
