// The shape scan of row_shape.h, for any way of classifying a block of characters: included
// once for each instruction set the scan is compiled for, inside a namespace of its own, after
// <bit>, <cstdint>, <cstring>, "bare_value.h", "common_row_parser.h" and "quoted_text.h" (and so
// without includes of its own). Internal to the core.

constexpr std::ptrdiff_t kBlock = 64;

// Of 64 characters, one bit each (bit i for the i-th): those that end a bare value, and the
// commas among them. A Classifier's static BitsOfWholeBlock(p) gives them for the 64
// characters from p.
struct BlockBits {
    std::uint64_t Ends = 0;
    std::uint64_t Commas = 0;
};

// The bits of the 64 characters from `p`; past `end` each character counts as a line break,
// which no row of this shape holds.
template <typename Classifier>
BlockBits BitsOfBlock(const char* p, const char* end) {
    if (end - p >= kBlock) return Classifier::BitsOfWholeBlock(p);
    char padded[kBlock];
    std::memset(padded, '\n', sizeof padded);
    std::memcpy(padded, p, static_cast<std::size_t>(end - p));
    return Classifier::BitsOfWholeBlock(padded);
}

// ScanRowShape (row_shape.h).
template <typename Classifier>
bool ScanRowShapeWith(std::string_view text, std::size_t open, int dateColumn, CommonRow& row) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto noteDate = [&](const char* valueStart, const char* valueEnd) {
        row.HasDate = true;
        row.DateStart = static_cast<std::size_t>(valueStart - begin);
        row.DateEnd = static_cast<std::size_t>(valueEnd - begin);
    };
    const char* p = begin + open + 1;  // where value `column` starts
    std::int64_t column = 0;
    row.HasDate = false;
    for (;;) {
        if (p != end && *p == '\'') {
            const char* const valueStart = p;
            const QuotedTextEnd quoted = SkipQuotedText(p, end);
            if (!quoted.Closed || quoted.At == end) return false;
            p = quoted.At;
            if (column == dateColumn) noteDate(valueStart, p);
            if (*p == ')') {
                row.End = static_cast<std::size_t>(p + 1 - begin);
                row.ValueCount = static_cast<std::size_t>(column + 1);
                return true;
            }
            if (*p != ',') return false;
            ++p;
            ++column;
            continue;
        }
        // Bare values, a block of characters at a time: the commas before the first other
        // character that ends a bare value each end one.
        const char* valueStart = p;
        for (const char* block = p;; block += kBlock) {
            const BlockBits bits = BitsOfBlock<Classifier>(block, end);
            const std::uint64_t others = bits.Ends & ~bits.Commas;
            const int first = others == 0 ? 64 : std::countr_zero(others);
            const std::uint64_t commas =
                first == 64 ? bits.Commas : bits.Commas & ((std::uint64_t{1} << first) - 1);
            if (commas != 0) {
                const int count = std::popcount(commas);
                if (column <= dateColumn && dateColumn < column + count) {
                    const char* dateStart = valueStart;
                    std::uint64_t later = commas;
                    for (std::int64_t k = column; k < dateColumn; ++k) {
                        dateStart = block + std::countr_zero(later) + 1;
                        later &= later - 1;
                    }
                    noteDate(dateStart, block + std::countr_zero(later));
                }
                column += count;
                valueStart = block + (63 - std::countl_zero(commas)) + 1;
            }
            if (first == 64) continue;
            const char* const stop = block + first;
            if (stop >= end) return false;  // cut off by the end of the text
            if (*stop == ')') {
                if (column == dateColumn) noteDate(valueStart, stop);
                row.End = static_cast<std::size_t>(stop + 1 - begin);
                row.ValueCount = static_cast<std::size_t>(column + 1);
                return true;
            }
            // A quote may only open a value; anything else breaks this shape.
            if (*stop != '\'' || stop != valueStart) return false;
            p = stop;
            break;
        }
    }
}
