/*
 * Turns a text of bracketed sections into limits per field. ReadLimitsFile fetches the text and
 * ParseLimitsText cuts it into lines, passing on those in the section named after the profile's
 * table. ApplyFieldLine checks a whole line before it sets anything, so a faulty line changes no
 * limits: it adds a numbered problem and reading goes on.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "kelvra/limits.h"
#include "system/small_file.h"

namespace kelvra {
namespace {

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A bound: empty for none, else a finite number written with "." (a leading "+" allowed).
// Returns false when it is no such number.
bool ReadBound(std::string_view text, std::optional<double>& bound) {
    bound.reset();
    if (text.empty()) return true;
    std::string_view number = text;
    // std::from_chars takes no leading "+", so one is removed here. The second sign is refused
    // because "+-5" would otherwise pass as -5.
    if (number.front() == '+') {
        number.remove_prefix(1);
        if (number.empty() || number.front() == '-' || number.front() == '+') return false;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Parsing stops at the first character that doesn't fit, so the end is compared to refuse
    // "12abc". The finite check is needed because std::from_chars accepts "inf" and "nan".
    if (error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value)) {
        return false;
    }
    bound = value;
    return true;
}

// Whether each bound that is given lies on its side of the others: red low, yellow low, yellow
// high, red high, in this order, each at most the next.
bool InOrder(const FieldLimits& limits) {
    const std::optional<double> order[] = {limits.RedLow, limits.YellowLow, limits.YellowHigh,
                                           limits.RedHigh};
    for (std::size_t i = 0; i < 4; ++i) {
        // Every pair is compared, not just neighbours, because bounds may be missing between two
        // others: with only red low 50 and red high 40 given, no neighbouring pair would show the
        // fault.
        for (std::size_t j = i + 1; j < 4; ++j) {
            if (order[i] && order[j] && *order[i] > *order[j]) return false;
        }
    }
    return true;
}

// Reads one field line of the table's section into `reading`.
void ApplyFieldLine(std::string_view line, int lineNumber, const TelemetryProfile& profile,
                    LimitsReading& reading) {
    const auto problem = [&](std::string reason) {
        reading.Problems.push_back({lineNumber, std::move(reason)});
    };
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return problem("no \"=\" after the field's name");
    const std::string_view name = Trim(line.substr(0, equals));
    // Several fields may share a name, and then all get the same bounds. Unlike the section name,
    // a field name must match in case.
    std::vector<int> fields;
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (profile.FieldNames[static_cast<std::size_t>(field)] == name) fields.push_back(field);
    }
    if (fields.empty()) {
        std::string reason = "unknown field \"";
        reason.append(name).append("\"");
        return problem(std::move(reason));
    }
    std::optional<double> bounds[4];
    std::string_view rest = line.substr(equals + 1);
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = rest.find(',');
        // A comma must follow each of the first three bounds and none the fourth: "1,2,3" fails at
        // the third, "1,2,3,4,5" at the fourth. Empty places are fine, so ",,80,90" sets only the
        // high bounds.
        if ((i < 3) == (comma == std::string_view::npos)) {
            return problem("four bounds expected: red low, yellow low, yellow high, red high");
        }
        const std::string_view text = Trim(rest.substr(0, comma));
        if (!ReadBound(text, bounds[i])) {
            // Appended rather than concatenated: GCC 12 warns of an overlap that is none.
            std::string reason = "\"";
            reason.append(text).append("\" is not a number");
            return problem(std::move(reason));
        }
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    const FieldLimits limits{bounds[0], bounds[1], bounds[2], bounds[3]};
    if (!InOrder(limits)) {
        return problem(
            "bounds in the wrong order: red low, yellow low, yellow high, red high must rise");
    }
    // A later line for the same field replaces all four bounds of the earlier one.
    for (const int field : fields) reading.Fields.Set(field, limits);
}

}  // namespace

LimitsReading ParseLimitsText(std::string_view text, const TelemetryProfile& profile) {
    LimitsReading reading;
    reading.Found = true;
    reading.Fields = Limits(profile.FieldCount);
    bool inSection = false;
    int lineNumber = 0;
    // Start may equal the size, so an empty text, or one ending in a line break, yields a last
    // empty line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            // a comment, or nothing
        } else if (line.front() == '[') {
            if (!line.ends_with(']')) {
                reading.Problems.push_back({lineNumber, "a section name without its \"]\""});
                // Lines after a broken header belong to no known section, so they must not count
                // towards the one before.
                inSection = false;
            } else {
                // Lines of other sections are passed over without a problem, and a section that
                // appears again is read again.
                inSection =
                    SameIgnoringAsciiCase(Trim(line.substr(1, line.size() - 2)), profile.TableName);
            }
        } else if (inSection) {
            ApplyFieldLine(line, lineNumber, profile, reading);
        }
        if (end == text.size()) break;
        // CR LF ends one line, not two.
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return reading;
}

LimitsReading ReadLimitsFile(const std::string& path, const TelemetryProfile& profile) {
    const detail::SmallFile file = detail::ReadSmallFile(path);
    if (!file.Read()) {
        LimitsReading reading;
        // Sized even when nothing was read, so that looking up a field finds no limits and every
        // record counts as inside.
        reading.Fields = Limits(profile.FieldCount);
        reading.Found = file.Exists;
        reading.Refusal = file.Refusal;
        return reading;
    }
    return ParseLimitsText(file.Text, profile);
}

// Lines count from 1, with blank lines and comments included, so the number matches what an editor
// shows.
std::string DescribeProblem(const LimitsProblem& problem) {
    return "line " + std::to_string(problem.Line) + ": " + problem.Reason;
}

}  // namespace kelvra
