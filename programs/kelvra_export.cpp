// kelvra_export: loads SQL dump files of one telemetry table and writes the CSV export (and,
// on request, the TLM report of one record) beside each of them, without a window.

#include <charconv>
#include <clocale>
#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kelvra/csv_export.h"
#include "kelvra/record_store.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/telemetry_profile.h"
#include "kelvra/tlm_report.h"
#include "kelvra/value_text.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "Usage: kelvra_export --profile highfreq|adcs|eps [--day DAY] [--record N] FILE...\n"
    "\n"
    "Loads each SQL dump FILE, in the order given, and writes its records as a CSV file\n"
    "beside it (the file name cut at its first \".\", then \".csv\").\n"
    "\n"
    "  --profile NAME  the table the files hold: highfreq, adcs or eps\n"
    "  --day DAY       keep only the rows of DAY (YYYY-MM-DD); default: all days\n"
    "  --record N      also write the TLM report (\".tlm\") of record N, counted from 1\n"
    "  --help          show this text\n"
    "\n"
    "Numbers are written with the decimal separator of the locale (LC_ALL, LC_NUMERIC,\n"
    "LANG). Exit status: 0 when every file was exported, 1 when any file failed, 2 for a\n"
    "usage error.\n";

struct Options {
    const kelvra::TelemetryProfile* Profile = nullptr;
    std::string Day{kelvra::kAllDays};
    std::optional<int> Record;
    std::vector<std::string> Files;
    bool Help = false;
};

// Thrown for a command line that can't be run; the text says what is wrong.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The listener of a batch export: the rows are only counted by the loader's summary.
class IgnoringListener : public kelvra::LoadListener {
  public:
    void OnRowRead(std::int64_t, std::string_view, std::string_view) override {}
};

std::optional<int> ParseRecordNumber(std::string_view text) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Takes the value of `option`, given either as the next argument or after "=".
std::string TakeValue(std::string_view option, std::optional<std::string_view> attached,
                      const std::vector<std::string_view>& args, std::size_t& index) {
    if (attached) return std::string(*attached);
    if (index + 1 >= args.size())
        throw UsageError("option " + std::string(option) + " needs a value");
    return std::string(args[++index]);
}

Options ParseArguments(const std::vector<std::string_view>& args) {
    Options options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (onlyFiles || !arg.starts_with("-")) {
            options.Files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> attached;
        if (auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        if (name == "--help" || name == "-h") {
            options.Help = true;
        } else if (name == "--profile") {
            std::string profile = TakeValue(name, attached, args, i);
            options.Profile = kelvra::FindProfile(profile);
            if (!options.Profile) throw UsageError("unknown profile '" + profile + "'");
        } else if (name == "--day") {
            options.Day = TakeValue(name, attached, args, i);
        } else if (name == "--record") {
            std::string record = TakeValue(name, attached, args, i);
            options.Record = ParseRecordNumber(record);
            if (!options.Record) throw UsageError("record number '" + record + "' is not a number");
        } else {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.Help) return options;
    if (!options.Profile) throw UsageError("no --profile given");
    if (options.Files.empty()) throw UsageError("no FILE given");
    return options;
}

// The decimal separator of the user's locale, as a desktop session would use it; "." when
// the environment names no locale this system has.
std::string LocaleDecimalSeparator() {
    std::string separator = ".";
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && *point != '\0') separator = point;
    }
    // Back to "C" so that no library call below formats or reads numbers by the locale.
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

void PrintError(std::string_view file, std::string_view message) {
    std::cerr << "kelvra_export: " << file << ": " << message << '\n';
}

bool IsWritten(std::string_view status) {
    return status.ends_with(kelvra::kHasBeenWritten);
}

// Prints a status on stdout when the file was written; otherwise, on stderr, the status,
// which then names the output path and the reason.
bool ReportStatus(const std::string& status) {
    if (IsWritten(status)) {
        std::cout << status << '\n';
        return true;
    }
    std::cerr << "kelvra_export: " << status << '\n';
    return false;
}

bool WriteReport(const Options& options, const kelvra::RecordStore& store, const std::string& file,
                 const std::string& separator) {
    const kelvra::TelemetryProfile& profile = *options.Profile;
    int record = *options.Record;
    if (store.RecordCount() == 0) {
        PrintError(file, "no TLM report: no record was loaded");
        return false;
    }
    if (record < 1 || record > store.RecordCount()) {
        PrintError(file, "no TLM report: record " + std::to_string(record) +
                             " is outside the records loaded, 1 to " +
                             std::to_string(store.RecordCount()));
        return false;
    }
    std::vector<std::string> valueTexts;
    valueTexts.reserve(static_cast<std::size_t>(profile.FieldCount));
    for (int field = 0; field < profile.FieldCount; ++field) {
        valueTexts.push_back(
            kelvra::ValueText(profile, field, store.Value(record, field), separator));
    }
    return ReportStatus(kelvra::WriteTlmReport(profile, valueTexts, store.Timestamp(record), file));
}

// Loads one file and writes its exports. Returns false when any step failed.
bool ExportFile(const Options& options, kelvra::RecordStore& store, const std::string& file,
                const std::string& separator) {
    const kelvra::TelemetryProfile& profile = *options.Profile;
    IgnoringListener listener;
    // The rows' texts are not kept: the memory of the parsed text goes back as the load goes on.
    kelvra::LoadSummary summary = kelvra::LoadSqlDump(profile, store, file, options.Day, listener,
                                                      {.ReleaseParsedText = true});
    if (!summary.FileRead) {
        PrintError(file, "cannot read: " + summary.ReadError);
        return false;
    }
    if (summary.Statements == 0) {
        PrintError(file,
                   "warning: holds no INSERT statement of table " + std::string(profile.TableName));
    }
    if (summary.RowsDropped > 0) {
        PrintError(file, "warning: " + std::to_string(summary.RowsDropped) +
                             " rows left out, the store holds " + std::to_string(store.Capacity()) +
                             " records");
    }
    bool ok =
        ReportStatus(kelvra::WriteCsvExport(profile, store, store.RecordCount(), file, separator));
    if (options.Record) ok = WriteReport(options, store, file, separator) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    Options options;
    try {
        options = ParseArguments(args);
    } catch (const UsageError& error) {
        std::cerr << "kelvra_export: " << error.what() << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (options.Help) {
        std::cout << kUsage;
        return 0;
    }

    const std::string separator = LocaleDecimalSeparator();
    // One store for all files: each load rewrites it from slot 1 and sets its record count.
    kelvra::RecordStore store(*options.Profile);
    bool allOk = true;
    for (const std::string& file : options.Files) {
        allOk = ExportFile(options, store, file, separator) && allOk;
    }
    return allOk ? 0 : kExitFailure;
}
