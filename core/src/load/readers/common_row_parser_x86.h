// The x86 common-row reader: its loop and its number readers, written once and compiled once
// for each instruction set. A file that includes it sets the instruction set with a target
// pragma (GCC's or clang's), opens a namespace of its own, and includes it there, after
// <immintrin.h>, <array>, <bit>, <cstdint>, <cstring>, "common_row_parser.h", "quoted_text.h" and
// "number_scan.h" (common_row_parser_avx2.cpp, common_row_parser_avx512.cpp).
//
// It reads exactly the rows that the portable reader reads, with the same values and parts,
// and refuses exactly the others. Three ideas make it fast:
//  - Where every "," and ")" stands is found for 64 characters at once and written out as a
//    list of positions before any value is read (up to 256 characters ahead). Each value then
//    lies between two positions that are already known, so reading one value never waits for
//    the one before it, and the processor reads several at the same time.
//  - A number of up to 16 characters is read with one 16-character load: the "." is taken out
//    by a byte shuffle, the digits become one whole number by three multiply-adds, and one
//    division by a signed exact power of ten makes the double. No branch depends on the
//    digits.
//  - Two neighbouring numbers are read at once, one in each 16-byte half of the registers
//    (and, where the instruction set allows, runs of more; see ParseCommonRowX86).
//
// Flags are computed with arithmetic rather than comparisons where a value outlives one
// number: a comparison result set into part of a register makes each number wait for the one
// before it, which cost three times the speed.

// No include guard: included once in each of several namespaces.

namespace {

// The characters a block of separators covers; also how many must be readable after its start.
constexpr std::ptrdiff_t kBlock = 64;

// How many entries past the last one a search for separators may write.
constexpr std::size_t kSeparatorSlack = 32;

// The tables of the number reader, in one place so that one base address reaches them all.
struct NumberTables {
    // For a "." at byte `d` of 16 (16: no "."), the shuffle that takes it out: the bytes
    // before it move one place on, so that the digits stand together at the end.
    alignas(16) std::uint8_t DotRemovers[17][16];
    // 16 bytes from LastBytes + n keep the last n bytes of 16.
    alignas(16) std::uint8_t LastBytes[32];
    // For a number with a "." at byte `d` of 16 (16: no "."), whose sign is `s` (1 for "-"):
    // the divisor of its digits, +-10^(digits after the "."). Dividing by an exact power of
    // ten with the sign on it rounds as dividing by the power does, then turning the sign.
    double Divisors[2][17];
    // The same, each followed by 1: the divisors of a pair of numbers, one in each half of an
    // AVX2 register (the second number of each half is no number).
    alignas(16) double DivisorPairs[2][17][2];
};

constexpr NumberTables MakeNumberTables() {
    NumberTables tables{};
    for (int d = 0; d <= 16; ++d) {
        for (int j = 0; j < 16; ++j) {
            const int from = d == 16 || j > d ? j : j - 1;
            tables.DotRemovers[d][j] = from < 0 ? 0x80 : static_cast<std::uint8_t>(from);
        }
        const double power = kExactPowersOfTen[d < 16 ? 15 - d : 0];
        tables.Divisors[0][d] = power;
        tables.Divisors[1][d] = -power;
        tables.DivisorPairs[0][d][0] = power;
        tables.DivisorPairs[1][d][0] = -power;
        tables.DivisorPairs[0][d][1] = 1.0;
        tables.DivisorPairs[1][d][1] = 1.0;
    }
    for (int i = 16; i < 32; ++i) tables.LastBytes[i] = 0xFF;
    return tables;
}
constexpr NumberTables kNumberTables = MakeNumberTables();

// The digits after a "." at byte `d` of 16 (16: no ".").
constexpr int FractionDigitsOf(int dotAt) {
    return dotAt < 16 ? 15 - dotAt : 0;
}

// Scales of ten for m * kTimes[22 + k] / kOver[22 + k] = m * 10^k, -22 <= k <= 22: one of the
// two is exact 1, the other an exact power of ten, so the result is rounded once.
constexpr std::array<double, 45> MakeScale(bool times) {
    std::array<double, 45> scale{};
    for (int k = -22; k <= 22; ++k) {
        const bool up = k >= 0;
        scale[22 + k] = up == times ? kExactPowersOfTen[up ? k : -k] : 1.0;
    }
    return scale;
}
constexpr auto kTimes = MakeScale(true);
constexpr auto kOver = MakeScale(false);

// The exponent in [afterMark, end), the text after an "e": a sign or none, then one or two
// digits. Gives false for any other text.
inline bool ReadExponent(const char* afterMark, const char* end, int& exponent) {
    const char* q = afterMark;
    const bool negative = q != end && *q == '-';
    if (q != end && (*q == '-' || *q == '+')) ++q;
    const std::ptrdiff_t digits = end - q;
    if (digits < 1 || digits > 2 || !IsDigit(q[0]) || (digits == 2 && !IsDigit(q[1]))) {
        return false;
    }
    const int magnitude = digits == 1 ? q[0] - '0' : (q[0] - '0') * 10 + (q[1] - '0');
    exponent = negative ? -magnitude : magnitude;
    return true;
}

// m * 10^scale for a whole number m below 2^53, rounded once; false when 10^|scale| is no
// exact double (|scale| > 22).
inline bool ScaleByPowerOfTen(std::int64_t m, int scale, double& magnitude) {
    if (scale < -22 || scale > 22) return false;
    magnitude = static_cast<double>(m) * kTimes[22 + scale] / kOver[22 + scale];
    return true;
}

// The constants of ReadDigits, loaded once into registers by the caller.
struct DigitConstants {
    __m128i ZeroChars;
    __m128i Nines;
    __m128i DotChars;
    __m128i TensAndOnes;
    __m128i HundredsAndOnes;
    __m128i TenThousandsAndOnes;

    __attribute__((always_inline)) static DigitConstants Load() {
        DigitConstants constants{_mm_set1_epi8('0'),         _mm_set1_epi8(9),
                                 _mm_set1_epi8('.'),         _mm_set1_epi16(0x010A),
                                 _mm_set1_epi32(0x00010064), _mm_set1_epi32(0x00012710)};
        // Keeps the compiler from making them again for each number, at three instructions
        // each.
        asm(""
            : "+x"(constants.ZeroChars), "+x"(constants.Nines), "+x"(constants.DotChars),
              "+x"(constants.TensAndOnes), "+x"(constants.HundredsAndOnes),
              "+x"(constants.TenThousandsAndOnes));
        return constants;
    }
};

// The whole number of the digits of "[digits][.][digits]" that ends just before `end`: its
// `bodyLength` characters (1 to 16) hold only digits and at most one "."; `block` is the 16
// characters before `end`. Gives false when the text is not of that form or has more than 15
// digits; otherwise the number and where its "." stands among the 16 characters (16: none).
// Numbers of 15 digits are below 2^53, so they and their double are the same.
__attribute__((always_inline)) inline bool ReadDigits(const DigitConstants& k, __m128i block,
                                                      int bodyLength, std::int64_t& mantissa,
                                                      int& dotAt) {
    const __m128i numbers = _mm_sub_epi8(block, k.ZeroChars);
    const auto digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(numbers, k.Nines), k.Nines)));
    const auto dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, k.DotChars)));
    const unsigned body = 0xFFFF0000u >> bodyLength;  // the last bodyLength of 16 bits
    const unsigned dot = dots & body & 0xFFFFu;
    // Arithmetic, not a comparison: a flag set into part of a register would make each
    // number wait for the one before it.
    const int digitCount = bodyLength - static_cast<int>((dot + 0xFFFFu) >> 16);
    if ((body & 0xFFFFu & ~(digits | dots)) != 0 || (dot & (dot - 1)) != 0 ||
        static_cast<unsigned>(digitCount - 1) > 14) {
        return false;
    }
    const NumberTables& tables = kNumberTables;
    dotAt = std::countr_zero(dot | 0x10000u);
    __m128i values = _mm_shuffle_epi8(
        numbers, _mm_load_si128(reinterpret_cast<const __m128i*>(tables.DotRemovers[dotAt])));
    values = _mm_and_si128(
        values, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.LastBytes + digitCount)));
    // 16 digits to 8 numbers of 2, 4 of 4, 2 of 8.
    const __m128i pairs = _mm_maddubs_epi16(values, k.TensAndOnes);
    const __m128i quads = _mm_madd_epi16(pairs, k.HundredsAndOnes);
    const __m128i octets = _mm_madd_epi16(_mm_packus_epi32(quads, quads), k.TenThousandsAndOnes);
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(octets));
    mantissa = static_cast<std::int64_t>((both & 0xFFFFFFFF) * 100000000 + (both >> 32));
    return true;
}

// Reads the number that fills [p, end), 1 to 16 characters, "[-]digits[.digits]" with an
// optional exponent of one or two digits; gives false for any other text. `end - 16` must be
// readable. The value is the double that the general reader gives: a whole number below 2^53
// and one exact power of ten, one rounding.
inline bool ReadShortNumberWithExponent(const char* p, const char* end, double& value) {
    const DigitConstants k = DigitConstants::Load();
    const std::ptrdiff_t length = end - p;
    if (length < 1 || length > 16) return false;
    const bool negative = *p == '-';
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const auto exponentMarks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'))));
    const unsigned mark = exponentMarks & ((0xFFFFu << (16 - length)) & 0xFFFFu);
    if (mark == 0) return false;
    const char* const e = end - 16 + std::countr_zero(mark);
    int exponent = 0;
    if (!ReadExponent(e + 1, end, exponent)) return false;
    if (e - p - negative < 1) return false;
    std::int64_t mantissa = 0;
    int dotAt = 16;
    const __m128i mantissaBlock = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 16));
    if (!ReadDigits(k, mantissaBlock, static_cast<int>(e - p) - negative, mantissa, dotAt)) {
        return false;
    }
    double magnitude = 0.0;
    if (!ScaleByPowerOfTen(mantissa, exponent - FractionDigitsOf(dotAt), magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// Reads the number that fills [p, end) when it is "[-]digits[.digits]" of at most 16
// characters and 15 digits; gives false for any other text. `end - 16` must be readable.
__attribute__((always_inline)) inline bool ReadShortNumber(const DigitConstants& k, const char* p,
                                                           const char* end, double& value) {
    const std::ptrdiff_t length = end - p;
    if (length < 1 || length > 16) return false;
    // 1 when the first character is "-", else 0: computed without a comparison flag (see
    // ReadDigits).
    const unsigned negative =
        ((static_cast<unsigned>(static_cast<unsigned char>(*p)) ^ 0x2Du) - 1u) >> 31;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    std::int64_t mantissa = 0;
    int dotAt = 16;
    if (!ReadDigits(k, block, static_cast<int>(length) - static_cast<int>(negative), mantissa,
                    dotAt)) {
        return false;
    }
    value = static_cast<double>(mantissa) / kNumberTables.Divisors[negative][dotAt];
    return true;
}

// The constants of ReadTwoShortNumbers, loaded once into registers by the caller.
struct PairConstants {
    __m256i ZeroChars;
    __m256i Nines;
    __m256i DotChars;
    __m256i TensAndOnes;
    __m256i HundredsAndOnes;
    __m256i TenThousandsAndOnes;
    __m256i HundredMillions;
    __m256i TwoToThe52;  // the bits of the double 2^52

    __attribute__((always_inline)) static PairConstants Load() {
        PairConstants constants{
            _mm256_set1_epi8('0'),         _mm256_set1_epi8(9),
            _mm256_set1_epi8('.'),         _mm256_set1_epi16(0x010A),
            _mm256_set1_epi32(0x00010064), _mm256_set1_epi32(0x00012710),
            _mm256_set1_epi64x(100000000), _mm256_set1_epi64x(0x4330000000000000)};
        asm(""
            : "+x"(constants.ZeroChars), "+x"(constants.Nines), "+x"(constants.DotChars),
              "+x"(constants.TensAndOnes), "+x"(constants.HundredsAndOnes),
              "+x"(constants.TenThousandsAndOnes), "+x"(constants.HundredMillions),
              "+x"(constants.TwoToThe52));
        return constants;
    }
};

// 1 when the character is "-", else 0, without a comparison flag (see ReadDigits).
inline unsigned MinusSign(char c) {
    return ((static_cast<unsigned>(static_cast<unsigned char>(c)) ^ 0x2Du) - 1u) >> 31;
}

// Reads the two numbers that fill [first, firstEnd) and [second, secondEnd) when both are of
// ReadShortNumber's form, one in each half of the AVX2 registers: what ReadShortNumber does
// for one, with every vector step done for both at once and no branch but the last. Gives
// false, writing nothing, when either is of another form. `firstEnd - 16` and
// `secondEnd - 16` must be readable.
__attribute__((always_inline)) inline bool ReadTwoShortNumbers(
    const PairConstants& k, const char* first, const char* firstEnd, const char* second,
    const char* secondEnd, double* firstValue, double* secondValue) {
    const std::ptrdiff_t firstLength = firstEnd - first;
    const std::ptrdiff_t secondLength = secondEnd - second;
    if ((static_cast<std::uint64_t>(firstLength - 1) |
         static_cast<std::uint64_t>(secondLength - 1)) > 15) {
        return false;
    }
    const unsigned firstNegative = MinusSign(*first);
    const unsigned secondNegative = MinusSign(*second);
    const __m256i block = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(secondEnd - 16),
                                              reinterpret_cast<const __m128i*>(firstEnd - 16));
    const __m256i numbers = _mm256_sub_epi8(block, k.ZeroChars);
    const auto digits = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(numbers, k.Nines), k.Nines)));
    const auto dots =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, k.DotChars)));
    // The characters after each sign: the last bodyLength of each half's 16 bits.
    const int firstBody = static_cast<int>(firstLength) - static_cast<int>(firstNegative);
    const int secondBody = static_cast<int>(secondLength) - static_cast<int>(secondNegative);
    const std::uint32_t bodies =
        ((0xFFFF0000u >> firstBody) & 0xFFFFu) | ((0xFFFF0000u >> secondBody) << 16);
    const std::uint32_t dot = dots & bodies;
    const std::uint32_t firstDot = dot & 0xFFFFu;
    const std::uint32_t secondDot = dot >> 16;
    const int firstDigits = firstBody - static_cast<int>((firstDot + 0xFFFFu) >> 16);
    const int secondDigits = secondBody - static_cast<int>((secondDot + 0xFFFFu) >> 16);
    // 1 to 15 digits: a count of 0 or 16 has no bit in 1 to 15.
    const std::uint32_t badCounts = ((static_cast<std::uint32_t>(firstDigits & 15) - 1u) |
                                     (static_cast<std::uint32_t>(secondDigits & 15) - 1u)) >>
                                    31;
    if (((bodies & ~(digits | dots)) | (firstDot & (firstDot - 1)) | (secondDot & (secondDot - 1)) |
         badCounts) != 0) {
        return false;
    }
    const NumberTables& tables = kNumberTables;
    const int firstDotAt = std::countr_zero(firstDot | 0x10000u);
    const int secondDotAt = std::countr_zero(secondDot | 0x10000u);
    const __m256i removers =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(tables.DotRemovers[secondDotAt]),
                            reinterpret_cast<const __m128i*>(tables.DotRemovers[firstDotAt]));
    const __m256i kept =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(tables.LastBytes + secondDigits),
                            reinterpret_cast<const __m128i*>(tables.LastBytes + firstDigits));
    const __m256i values = _mm256_and_si256(_mm256_shuffle_epi8(numbers, removers), kept);
    const __m256i pairs = _mm256_maddubs_epi16(values, k.TensAndOnes);
    const __m256i quads = _mm256_madd_epi16(pairs, k.HundredsAndOnes);
    const __m256i octets =
        _mm256_madd_epi16(_mm256_packus_epi32(quads, quads), k.TenThousandsAndOnes);
    // In the low 64 bits of each half: its first 8 digits times 10^8 plus its last 8.
    const __m256i mantissas = _mm256_add_epi64(_mm256_mul_epu32(octets, k.HundredMillions),
                                               _mm256_srli_epi64(octets, 32));
    // Whole numbers below 2^52 as doubles, exactly: their bits under those of 2^52, less 2^52.
    const __m256d wholes =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(mantissas, k.TwoToThe52)),
                      _mm256_castsi256_pd(k.TwoToThe52));
    const __m256d divisors = _mm256_loadu2_m128d(tables.DivisorPairs[secondNegative][secondDotAt],
                                                 tables.DivisorPairs[firstNegative][firstDotAt]);
    const __m256d results = _mm256_div_pd(wholes, divisors);
    _mm_storel_pd(firstValue, _mm256_castpd256_pd128(results));
    _mm_storel_pd(secondValue, _mm256_extractf128_pd(results, 1));
    return true;
}

bool EndsValue(char c) {
    return c == ',' || c == ')';
}

}  // namespace

// Reads the row at `open` as ParseCommonRow does, with the steps that depend on the
// instruction set taken from a `Steps` made for the row (which may hold constants):
//   static constexpr int kBlocks;  // how many blocks of kBlock characters to look ahead
//   std::size_t FindSeparators(const char* base, int blocks, std::uint16_t* offsets);
//     writes the offsets from `base` of every "," and ")" in the `blocks` blocks of kBlock
//     characters from `base`, in order, and gives how many; it may write up to
//     kSeparatorSlack entries past them.
//   static constexpr std::size_t kRun;  // how many numbers ReadRun reads; 0 for none
//   bool ReadRun(const char* first, const char* base, const std::uint16_t* ends,
//                double* values, bool& closesRow, std::size_t& refusedAt);
//     reads the kRun values from `first`, the k-th ending at base + ends[k], when each is
//     "[-]digits[.digits]" (with an exponent or none) of at most 15 characters and all but
//     the last are followed by ","; writes them to values[0, kRun) and whether the last is followed
//     by ")". Otherwise it writes nothing, sets `refusedAt` to one of the values that are not of
//     that form (the later, the fewer runs are tried in vain) and gives false. Each value must have
//     16 readable characters from its start.
template <class Steps>
bool ParseCommonRowX86(std::string_view text, std::size_t open, std::span<double> values,
                       int dateColumn, CommonRow& row) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const std::size_t width = values.size();
    // Short texts and the last characters of a text: the portable reader, which reads them
    // the same way without reading past the end.
    if (open < 16) return ParseCommonRowPortable(text, open, values, dateColumn, row);
    row.HasDate = false;
    const DigitConstants digitConstants = DigitConstants::Load();
    const PairConstants pairConstants = PairConstants::Load();
    const char* p = begin + open + 1;  // the current value's first character
    std::size_t column = 0;
    Steps steps;
    // The separators of up to kBlocks blocks from `base` on, as offsets from `base`.
    constexpr int kBlocks = Steps::kBlocks;
    std::uint16_t offsets[kBlocks * kBlock + kSeparatorSlack];
    for (;;) {
        const std::ptrdiff_t room = end - p - 16;
        if (room < kBlock) return ParseCommonRowPortable(text, open, values, dateColumn, row);
        const int blocks = room >= kBlocks * kBlock ? kBlocks : static_cast<int>(room / kBlock);
        const char* const base = p;
        const std::size_t count = steps.FindSeparators(base, blocks, offsets);
        // A value longer than the blocks: read by the portable reader.
        if (count == 0) return ParseCommonRowPortable(text, open, values, dateColumn, row);
        const char* const covered = base + blocks * kBlock;
        // No run is tried before this value: the value before it refused one.
        std::size_t runsFrom = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (Steps::kRun > 1) {
                constexpr std::size_t kRun = Steps::kRun;
                const bool runFits =
                    column + kRun <= width && static_cast<std::size_t>(dateColumn) - column >= kRun;
                // Too few separators left for a run: find them again from here rather than
                // read the rest one or two at a time.
                if (i + kRun > count && runFits && i > 0 && blocks == kBlocks) break;
                if (i >= runsFrom && i + kRun <= count && runFits) {
                    bool closesRow = false;
                    std::size_t refusedAt = 0;
                    if (steps.ReadRun(p, base, offsets + i, &values[column], closesRow,
                                      refusedAt)) {
                        i += kRun - 1;
                        column += kRun;
                        p = base + offsets[i] + 1;
                        if (closesRow) {
                            for (std::size_t j = column; j < width; ++j) values[j] = 0.0;
                            row.End = static_cast<std::size_t>(p - begin);
                            row.ValueCount = column;
                            return true;
                        }
                        continue;
                    }
                    runsFrom = i + refusedAt + 1;
                }
            }
            // Two numbers at once, the common case: neither of them the row's last value nor
            // its date.
            if (i + 1 < count && column + 1 < width &&
                static_cast<std::size_t>(dateColumn) - column > 1) {
                // A quoted text or NULL is no number of that form: the pair is refused and
                // the value read on its own below.
                const char* const firstEnd = base + offsets[i];
                const char* const secondEnd = base + offsets[i + 1];
                if (*firstEnd == ',' &&
                    ReadTwoShortNumbers(pairConstants, p, firstEnd, firstEnd + 1, secondEnd,
                                        &values[column], &values[column + 1])) {
                    ++i;
                    column += 2;
                    p = secondEnd + 1;
                    if (*secondEnd == ')') {
                        for (std::size_t j = column; j < width; ++j) values[j] = 0.0;
                        row.End = static_cast<std::size_t>(secondEnd + 1 - begin);
                        row.ValueCount = column;
                        return true;
                    }
                    continue;
                }
            }
            if (column >= width) return false;
            const char* separator = base + offsets[i];
            const char c = *p;
            double value = 0.0;
            if (c == '\'') {
                const QuotedTextEnd quoted = SkipQuotedText(p, end);
                separator = quoted.At;
                if (!quoted.Closed || separator == end || !EndsValue(*separator)) {
                    return false;
                }
                // Past the separators that the text holds.
                while (i < count && base + offsets[i] < separator) ++i;
            } else if (c == 'N') {
                if (separator - p != 4 || std::memcmp(p, "NULL", 4) != 0) return false;
            } else if (!ReadShortNumber(digitConstants, p, separator, value) &&
                       !ReadShortNumberWithExponent(p, separator, value)) {
                if (ReadGeneralNumber(p, end, value) != separator) return false;
            }
            values[column] = value;
            if (static_cast<int>(column) == dateColumn) {
                row.DateStart = static_cast<std::size_t>(p - begin);
                row.DateEnd = static_cast<std::size_t>(separator - begin);
                row.HasDate = true;
            }
            if (*separator == ')') {
                for (std::size_t j = column + 1; j < width; ++j) values[j] = 0.0;
                row.End = static_cast<std::size_t>(separator + 1 - begin);
                row.ValueCount = column + 1;
                return true;
            }
            ++column;
            p = separator + 1;
            // A quoted text that reached past the blocks: go on from its end.
            if (separator >= covered) break;
        }
    }
}
