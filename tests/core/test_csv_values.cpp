// The CSV export writes runs of number texts eight values at a time where the processor has
// AVX-512. It must write exactly what the value-by-value writer writes (whose texts the
// export tests compare with printf's "%.15G"), for every value and every length of run.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "export/csv_number_format.h"
#include "export/csv_values.h"
#include "system/processor.h"

namespace kelvra::detail {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The values where one road ends and the next begins, and those no fast road takes.
std::vector<double> EdgeValues() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  9,
                                  10,
                                  12345678,
                                  -12345678,
                                  99999999,
                                  1e8,
                                  -1e8,
                                  123456789,
                                  999999999999999,
                                  1e15,
                                  9007199254740993.0,
                                  0.5,
                                  -0.5,
                                  14.1,
                                  -19063.25,
                                  0.1,
                                  0.30000000000000004,
                                  1.0 / 3,
                                  -2.0 / 3,
                                  0.0001,
                                  0.00012,
                                  0.00001234,
                                  -1.5e-7,
                                  1e-7,
                                  9.99999999999999e-8,
                                  123456789012345.6,
                                  999999999999999.9,
                                  99999999.5,
                                  1e21,
                                  -1.8906e-06,
                                  DBL_MIN,
                                  -DBL_MIN,
                                  DBL_TRUE_MIN,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  kInf,
                                  -kInf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    for (int power = -9; power <= 16; ++power) {
        const double ten = std::pow(10.0, power);
        values.insert(values.end(), {ten, std::nextafter(ten, 0.0), std::nextafter(ten, kInf), -ten,
                                     5 * ten, 0.5 * ten});
    }
    return values;
}

// Values of every kind, in an order that mixes them within each group of eight.
std::vector<double> MixedValues() {
    std::vector<double> values = EdgeValues();
    std::mt19937_64 random(20171231);
    std::uniform_int_distribution<std::int64_t> whole(-99999999, 99999999);
    std::uniform_int_distribution<int> digits(1, 17);
    std::uniform_int_distribution<int> exponent(-12, 18);
    std::uniform_int_distribution<int> kind(0, 4);
    for (int i = 0; i < 200000; ++i) {
        switch (kind(random)) {
            case 0:  // a whole number, most of a dump's values
                values.push_back(static_cast<double>(whole(random)));
                break;
            case 1: {  // a decimal of 1 to 17 digits read from text, at any scale
                std::string text = random() % 2 ? "-" : "";
                const int count = digits(random);
                for (int digit = 0; digit < count; ++digit) text.push_back('0' + random() % 10);
                text.push_back('e');
                text += std::to_string(exponent(random) - count);
                values.push_back(std::strtod(text.c_str(), nullptr));
                break;
            }
            case 2: {  // any bit pattern: every exponent, subnormals, infinities, nan
                double value;
                const std::uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof value);
                values.push_back(value);
                break;
            }
            case 3: {  // a 16th digit of 5: nearly halfway between two 15-digit texts
                std::string text = "0.";
                for (int digit = 0; digit < 15; ++digit) text.push_back('0' + random() % 10);
                text.push_back('5');
                text.push_back('e');
                text += std::to_string(exponent(random));
                values.push_back(std::strtod(text.c_str(), nullptr));
                break;
            }
            default:  // a whole number past the eight digits of the fast road
                values.push_back(static_cast<double>(whole(random)) * 1e7);
        }
    }
    return values;
}

std::string Written(char* (*writer)(char*, const double*, std::size_t, std::string_view),
                    const double* values, std::size_t count, std::string_view separator) {
    std::string text(count * (kNumberTextRoom + separator.size() + 1), '\0');
    char* end = writer(text.data(), values, count, separator);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

TEST(CsvValuesTest, EightAtATimeWritesWhatOneAtATimeWrites) {
    if (!Processor().Avx512Numbers) GTEST_SKIP() << "no AVX-512 on this processor";
    const std::vector<double> values = MixedValues();
    for (const std::string_view separator : {".", ",", "<sep>"}) {
        // Runs of every length up to three groups, from every place: groups full and cut.
        int mismatches = 0;
        std::size_t first = 0;
        for (std::size_t length = 1; first + length <= values.size(); length = length % 24 + 1) {
            const std::string expected =
                Written(WriteCsvValuesPortable, &values[first], length, separator);
            const std::string actual =
                Written(WriteCsvValuesAvx512, &values[first], length, separator);
            if (actual != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "separator " << separator << ", values " << first << " to "
                              << first + length - 1 << ": got " << actual << ", expected "
                              << expected;
            }
            first += length;
        }
        EXPECT_EQ(mismatches, 0) << "separator " << separator;
    }
}

}  // namespace
}  // namespace kelvra::detail
