// Fuzz target of the common-row readers: at every "(" of any input, each fast reader that
// this processor runs must give what the portable reader gives (whether it takes the row, where
// the row and its date stand, every value bit for bit), the shape scan must find the same
// parts in every row the portable reader takes, and its two roads the same parts in any row. The
// sanitizers catch reads past the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "load/readers/common_row_parser.h"
#include "load/readers/row_shape.h"
#include "system/processor.h"

namespace {

constexpr int kWidth = 16;
constexpr int kDateColumn = 1;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Compares `reader` with the portable reader at every "(" of `text`.
void CompareWithPortable(kelvra::detail::RowReader reader, std::string_view text) {
    std::vector<double> portableValues(kWidth);
    std::vector<double> fastValues(kWidth);
    for (std::size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        kelvra::detail::CommonRow portable;
        kelvra::detail::CommonRow fast;
        const bool portableTook = kelvra::detail::ParseCommonRowPortable(text, open, portableValues,
                                                                         kDateColumn, portable);
        const bool fastTook = reader(text, open, fastValues, kDateColumn, fast);
        Require(portableTook == fastTook);
        if (!portableTook) continue;
        Require(portable.End == fast.End && portable.HasDate == fast.HasDate);
        Require(!portable.HasDate ||
                (portable.DateStart == fast.DateStart && portable.DateEnd == fast.DateEnd));
        Require(std::memcmp(portableValues.data(), fastValues.data(), kWidth * sizeof(double)) ==
                0);
    }
}

// The shape scan at every "(" of `text`: it may take more rows than the portable reader, but
// finds the same parts in those that both take.
void CompareShapeWithPortable(std::string_view text) {
    std::vector<double> values(kWidth);
    for (std::size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        kelvra::detail::CommonRow portable;
        kelvra::detail::CommonRow shape;
        const bool shapeTook = kelvra::detail::ScanRowShape(text, open, kDateColumn, shape);
        // Both roads of the scan, whatever the portable reader makes of the row.
        kelvra::detail::CommonRow portableShape;
        Require(kelvra::detail::ScanRowShapePortable(text, open, kDateColumn, portableShape) ==
                shapeTook);
        Require(!shapeTook ||
                (portableShape.End == shape.End && portableShape.HasDate == shape.HasDate &&
                 (!shape.HasDate || (portableShape.DateStart == shape.DateStart &&
                                     portableShape.DateEnd == shape.DateEnd))));
        if (!kelvra::detail::ParseCommonRowPortable(text, open, values, kDateColumn, portable)) {
            continue;
        }
        Require(shapeTook && portable.End == shape.End && portable.HasDate == shape.HasDate);
        Require(!portable.HasDate ||
                (portable.DateStart == shape.DateStart && portable.DateEnd == shape.DateEnd));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A text of its own, exactly as long as the input, so that a read past it is caught.
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());
    if (kelvra::detail::Processor().Avx2)
        CompareWithPortable(kelvra::detail::ParseCommonRowAvx2, text);
    if (kelvra::detail::Processor().Avx512) {
        CompareWithPortable(kelvra::detail::ParseCommonRowAvx512, text);
    }
    CompareShapeWithPortable(text);
    return 0;
}
