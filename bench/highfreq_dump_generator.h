// A large one-line HighFreq dump for the benchmarks, the same bytes on every run: a header,
// then the whole table as one extended insert statement on one line, its rows laid out like
// the real table's (about 570 bytes a row).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "kelvra/telemetry_profile.h"

namespace kelvra::bench {

// A small, fast generator with a fixed seed, so that every run writes the same dump.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high).
    double Between(double low, double high) { return low + (high - low) * Unit(); }
    std::int64_t Below(std::int64_t bound) {
        return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(bound));
    }

  private:
    std::uint64_t state_;
};

// Writes the values of one row as MySQL prints them.
class RowWriter {
  public:
    explicit RowWriter(std::string& out) : out_(out) {}

    void Integer(std::int64_t value) {
        Separate();
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }
    // Fixed form with at most `decimals` decimals and no trailing zeros, like a DOUBLE column.
    void Fixed(double value, int decimals) {
        Separate();
        char buffer[48];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                    decimals);
        char* end = result.ptr;
        if (std::find(buffer, end, '.') != end) {
            while (end[-1] == '0') --end;
            if (end[-1] == '.') --end;
        }
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out_.append(text == "-0" ? "0" : text);
    }
    // Six significant digits in the shortest form, exponents for tiny values: a FLOAT column.
    void Float(double value) {
        Separate();
        char buffer[48];
        auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        out_.append(buffer, result.ptr);
    }
    void Raw(std::string_view text) {
        Separate();
        out_.append(text);
    }

  private:
    void Separate() {
        if (!first_) out_.push_back(',');
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
};

inline std::string DateText(std::int64_t secondsOfDay, int day) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "'2017-08-%02d %02d:%02d:%02d'", day,
                  static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                  static_cast<int>(secondsOfDay % 60));
    return buffer;
}

// Appends one HighFreq row of 117 values, laid out like the real table: identifiers and
// counters, magnetometer and gyro readings, sun sensors, quaternions, positions, voltages.
inline void AppendRow(std::string& out, SplitMix64& random, std::int64_t row) {
    out.push_back('(');
    RowWriter v(out);
    const std::int64_t second = 1000 + row * 2;
    v.Integer(184203 + row);                                                    // 0
    v.Raw(DateText(second % 86400, 20 + static_cast<int>(second / 86400)));     // 1
    v.Integer(1);                                                               // 2
    v.Integer(52110 + row * 4);                                                 // 3
    v.Integer(255);                                                             // 4
    v.Integer(1503200000 + second);                                             // 5
    v.Integer(second);                                                          // 6
    for (int i = 7; i <= 14; ++i) v.Integer(random.Below(i == 11 ? 5000 : 4));  // 7-14
    const bool lit = row % 3 != 0;        // a third of the frames come from eclipse
    const bool manoeuvre = row % 10 < 3;  // manoeuvre values are 0 outside a manoeuvre
    for (int i = 0; i < 3; ++i) v.Fixed(random.Between(-40000, 40000), 1);                // 15-17
    for (int i = 0; i < 3; ++i) v.Fixed(random.Between(-0.01, 0.01), 5);                  // 18-20
    for (int i = 0; i < 6; ++i) v.Integer(lit ? random.Below(1000) : 0);                  // 21-26
    for (int i = 0; i < 3; ++i) v.Float(random.Between(-2e-6, 2e-6));                     // 27-29
    for (int i = 0; i < 3; ++i) v.Integer(random.Below(80001) - 40000);                   // 30-32
    v.Fixed(random.Between(5, 35), 1);                                                    // 33
    for (int i = 0; i < 3; ++i) v.Integer(random.Below(500));                             // 34-36
    for (int i = 0; i < 4; ++i) v.Fixed(random.Between(-1, 1), 6);                        // 37-40
    for (int i = 0; i < 3; ++i) v.Fixed(random.Between(-0.01, 0.01), 4);                  // 41-43
    for (int i = 0; i < 9; ++i) v.Fixed(random.Between(-0.1, 0.1), 3);                    // 44-52
    for (int i = 0; i < 9; ++i) v.Fixed(manoeuvre ? random.Between(-7000, 7000) : 0, 1);  // 53-61
    for (int i = 0; i < 3; ++i) v.Integer(manoeuvre ? random.Below(201) - 100 : 0);       // 62-64
    for (int i = 0; i < 2; ++i) v.Integer(random.Below(4));                               // 65-66
    for (int i = 0; i < 3; ++i) v.Fixed(random.Between(-7000, 7000), 3);                  // 67-69
    for (int i = 0; i < 3; ++i) v.Fixed(random.Between(-7.5, 7.5), 4);                    // 70-72
    v.Integer(412);                                                                       // 73
    for (int i = 0; i < 8; ++i) v.Integer(random.Below(66) - 20);                         // 74-81
    v.Integer(97);                                                                        // 82
    for (int i = 0; i < 3; ++i) v.Integer(random.Below(4800));                            // 83-85
    v.Integer(7000 + random.Below(1400));                                                 // 86
    for (int i = 0; i < 11; ++i) v.Integer(random.Below(600));                            // 87-97
    v.Integer(63);                                                                        // 98
    v.Integer(211);                                                                       // 99
    for (int i = 0; i < 4; ++i) v.Integer(random.Below(50) - 10);                         // 100-103
    for (int i = 0; i < 10; ++i) v.Integer(random.Below(4));                              // 104-113
    v.Integer(3735928559);                                                                // 114
    v.Integer(random.Below(65536));                                                       // 115
    v.Raw(row % 97 == 0 ? "'pass (AOS), O\\'Neil'" : "NULL");                             // 116
    out.push_back(')');
}

// The head of every statement of the dumps in the default form.
inline constexpr std::string_view kDefaultHead = "INSERT INTO `HighFreq` VALUES";

// The head of a statement as mariadb-dump --complete-insert writes it: every column named.
inline std::string CompleteInsertHead() {
    const TelemetryProfile& profile = HighFreqProfile();
    std::string head = "INSERT INTO `" + std::string(profile.TableName) + "` (";
    for (int column = 0; column < profile.RecordWidth; ++column) {
        const std::string name =
            column < profile.FieldCount
                ? std::string(profile.FieldNames[static_cast<std::size_t>(column)])
                : "Reserved";
        head += (column > 0 ? ", `" : "`") + name + "`";
    }
    return head + ") VALUES";
}

// Writes the dump of `rows` rows to `path`: on one line, or with `statementBytes`, in
// statements of about that many bytes, one a line, as a dump tool cuts a table; each
// statement begins with `head`. False (with the reason on stderr) when it couldn't.
inline bool WriteHighFreqDump(const std::filesystem::path& path, std::int64_t rows,
                              std::size_t statementBytes = 0,
                              std::string_view head = kDefaultHead) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::string chunk =
        "-- MySQL dump 10.13  Distrib 5.7.19, for Linux (x86_64)\n"
        "/*!40101 SET NAMES utf8 */;\n"
        "LOCK TABLES `HighFreq` WRITE;\n";
    chunk.append(head).push_back(' ');
    SplitMix64 random(20170830);
    std::size_t statementSize = 0;  // the bytes of the current statement so far
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::size_t before = chunk.size();
        if (row > 0 && statementBytes != 0 && statementSize >= statementBytes) {
            chunk.append(";\n").append(head).push_back(' ');
            statementSize = 0;
        } else if (row > 0) {
            chunk.push_back(',');
        }
        AppendRow(chunk, random, row);
        statementSize += chunk.size() - before;
        if (chunk.size() > (1 << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            chunk.clear();
        }
    }
    chunk += ";\nUNLOCK TABLES;\n";
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    if (std::fclose(file) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

}  // namespace kelvra::bench
