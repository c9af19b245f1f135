// kelvra_export: loads SQL dump files of one telemetry table and writes the CSV export (and,
// on request, the TLM report of one record) beside each of them, without a window.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "export/export_options.h"
#include "export/output_claims.h"
#include "kelvra/csv_export.h"
#include "kelvra/export_path.h"
#include "kelvra/limits.h"
#include "kelvra/load_notes.h"
#include "kelvra/quoted_name.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/streamed_export.h"
#include "kelvra/telemetry_profile.h"
#include "kelvra/text_file_writer.h"
#include "kelvra/tlm_report.h"
#include "kelvra/value_text.h"

namespace {

using kelvra::exporter::ExportOptions;
using kelvra::exporter::OutputClaims;

constexpr int kExitClean = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRowsNotAsRead = 3;
constexpr int kExitRedLimitCrossed = 4;

// What became of one input file.
struct FileResult {
    bool Failed = false;      // some output not written
    bool NotAsRead = false;   // some rows not as read (ReportLoad)
    bool RedCrossed = false;  // a record crossed a red bound of the limits
};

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

// A file name as the terminal shows it: control bytes escaped (kelvra::QuotedName).
std::string Shown(std::string_view file) {
    return kelvra::QuotedName(file);
}

void PrintError(std::string_view file, std::string_view message) {
    std::cerr << "kelvra_export: " << Shown(file) << ": " << message << '\n';
}

// Flushes stdout; false, with a message on stderr, when it could not be written (a full
// disk, a closed pipe).
bool FlushStandardOutput() {
    errno = 0;
    std::cout.flush();
    const bool ok = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!ok) {
        const int error = errno != 0 ? errno : EIO;
        std::cerr << "kelvra_export: cannot write to standard output: "
                  << std::generic_category().message(error) << '\n';
    }
    return ok;
}

// Prints a status on stdout when the file at `path` was written; otherwise, on stderr, the
// status, which then names the output path and the reason.
bool ReportStatus(const std::string& path, const std::string& status) {
    const std::string shown = Shown(path) + status.substr(std::min(path.size(), status.size()));
    if (status.ends_with(kelvra::kHasBeenWritten)) {
        std::cout << shown << '\n';
        return true;
    }
    std::cerr << "kelvra_export: " << shown << '\n';
    return false;
}

class FileExporter {
  public:
    FileExporter(const ExportOptions& options, OutputClaims& claims, std::string separator,
                 const kelvra::Limits& limits)
        : options_(options),
          profile_(*options.Profile),
          claims_(claims),
          separator_(std::move(separator)),
          limits_(limits) {}

    // Loads one file and writes its exports.
    FileResult Export(const std::string& file) {
        // The path the exports are named after: the input's own, or its name in --output-dir.
        const std::string namedAfter = options_.OutputDir ? InOutputDir(file) : file;
        const std::string csvPath = kelvra::ExportFilePath(namedAfter, ".csv");
        const std::string tlmPath = kelvra::ExportFilePath(namedAfter, ".tlm");
        std::vector<std::string> outputs = {csvPath};
        if (options_.Record) outputs.push_back(tlmPath);
        for (const std::string& output : outputs) {
            if (const auto refusal = claims_.Refusal(file, output)) {
                PrintError(file, "not exported: " + *refusal);
                return {.Failed = true};
            }
        }

        // With --all-rows the store holds every row a file can hold, not the viewers' records.
        const kelvra::StreamedExport exported = kelvra::ExportCsvWhileLoading(
            profile_, {.InputPath = file,
                       .OutputPath = csvPath,
                       .DayFilter = options_.Day,
                       .DecimalSeparator = separator_,
                       .ReportRecord = options_.Record,
                       .Capacity = options_.AllRows ? std::numeric_limits<int>::max() : 0,
                       .LimitsToCheck = limits_.Empty() ? nullptr : &limits_});
        const kelvra::LoadSummary& summary = exported.Load;
        if (!summary.FileRead) {
            PrintError(file, summary.ReadError);
            return {.Failed = true};
        }
        if (summary.FileChanged) {
            // What was read may mix two versions of the file: the earlier CSV stays.
            PrintError(file, "changed while it was read; nothing written");
            return {.Failed = true};
        }
        if (summary.CompressedDataDamaged) {
            std::cerr << "kelvra_export: "
                      << kelvra::DamagedText(Shown(file), summary.BytesBeforeDamage, separator_)
                      << '\n';
        }
        if (summary.Statements == 0) {
            PrintError(file, "holds no INSERT statement of table " +
                                 std::string(profile_.TableName) + "; nothing written");
            return {.Failed = true};
        }
        const bool notAsRead = ReportLoad(file, exported);

        bool ok = ReportStatus(csvPath, exported.CsvStatus);
        if (ok) claims_.Claim(file, csvPath);
        const bool redCrossed = ReportExcursions(file, exported.Excursions);
        if (options_.Record) {
            const bool reportOk = WriteReport(file, namedAfter, tlmPath, exported);
            if (reportOk) claims_.Claim(file, tlmPath);
            ok = reportOk && ok;
        }
        return {.Failed = !ok, .NotAsRead = notAsRead, .RedCrossed = redCrossed};
    }

  private:
    std::string InOutputDir(const std::string& file) const {
        const std::size_t slash = file.rfind('/');
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        std::string folder = *options_.OutputDir;
        if (!folder.ends_with('/')) folder.push_back('/');
        return folder + name;
    }

    // A line per excursion out of the limits, on standard output: the file, the field, the
    // level, the first and last record with their times, how many, and the worst value.
    // Returns whether one of them crossed a red bound.
    bool ReportExcursions(const std::string& file,
                          const std::vector<kelvra::Excursion>& excursions) const {
        bool red = false;
        for (const kelvra::Excursion& excursion : excursions) {
            red = red || excursion.Level == kelvra::LimitLevel::Alarm;
            std::cout << Shown(file) << ": "
                      << profile_.FieldNames[static_cast<std::size_t>(excursion.Field)] << ": "
                      << kelvra::LevelName(excursion.Level) << ", ";
            if (excursion.Records() == 1) {
                std::cout << "record " << excursion.FirstRecord << " ("
                          << excursion.FirstTime.View() << "), 1 record, worst "
                          << kelvra::CsvNumberText(excursion.WorstValue, separator_) << '\n';
            } else {
                std::cout << "records " << excursion.FirstRecord << " ("
                          << excursion.FirstTime.View() << ") to " << excursion.LastRecord << " ("
                          << excursion.LastTime.View() << "), " << excursion.Records()
                          << " records, worst "
                          << kelvra::CsvNumberText(excursion.WorstValue, separator_)
                          << " at record " << excursion.WorstRecord << '\n';
            }
        }
        return red;
    }

    // Warnings about rows that the export leaves out or takes otherwise than as they were
    // read. Returns whether there were any such rows (exit status 3): malformed rows, rows
    // past the store's capacity, a statement cut short, rows of another number of values,
    // compressed data damaged (the rows after the damage are lost).
    bool ReportLoad(const std::string& file, const kelvra::StreamedExport& exported) const {
        const kelvra::LoadSummary& summary = exported.Load;
        const std::vector<std::int64_t>& firstMalformedRows = exported.FirstMalformedRows;
        for (const std::int64_t row : firstMalformedRows) {
            PrintError(file, "row " + std::to_string(row) + " is malformed and was not loaded");
        }
        if (summary.RowsMalformed > static_cast<std::int64_t>(firstMalformedRows.size())) {
            PrintError(file, std::to_string(summary.RowsMalformed -
                                            static_cast<std::int64_t>(firstMalformedRows.size())) +
                                 " more malformed rows were not loaded, " +
                                 std::to_string(summary.RowsMalformed) + " in all");
        }
        if (summary.RowsDropped > 0) {
            PrintError(file, "warning: " + std::to_string(summary.RowsDropped) +
                                 " rows left out, the store holds " +
                                 std::to_string(profile_.Capacity) +
                                 " records (--all-rows exports every row)");
        }
        // Damage cuts the text short: the statement it ends in needs no note of its own.
        if (summary.StatementsCutShort > 0 && !summary.CompressedDataDamaged) {
            std::cerr << "kelvra_export: " << kelvra::CutShortText(Shown(file)) << '\n';
        }
        if (const std::string note = kelvra::ColumnsNote(summary, profile_); !note.empty()) {
            PrintError(file, "warning: " + note);
        }
        if (const std::string note = kelvra::OtherWidthNote(summary, profile_); !note.empty()) {
            PrintError(file, "warning: " + note + "; values are read by position");
        }
        if (summary.RowsStored == 0) {
            const std::string which = options_.Day == kelvra::kAllDays
                                          ? std::string("no row")
                                          : "no row of day " + options_.Day;
            PrintError(file, "warning: " + which + " was loaded; the CSV holds the header only");
        }
        return summary.CompressedDataDamaged || summary.RowsMalformed > 0 ||
               summary.RowsDropped > 0 || summary.StatementsCutShort > 0 ||
               summary.RowsOfOtherWidth > 0 || summary.StatementsNamingOtherColumns > 0;
    }

    bool WriteReport(const std::string& file, const std::string& namedAfter,
                     const std::string& tlmPath, const kelvra::StreamedExport& exported) const {
        const int record = *options_.Record;
        const int stored = exported.Load.RowsStored;
        if (stored == 0) {
            PrintError(file, "no TLM report: no record was loaded");
            return false;
        }
        if (record > stored) {
            PrintError(file, "no TLM report: record " + std::to_string(record) +
                                 " is outside the records loaded, 1 to " + std::to_string(stored));
            return false;
        }
        std::vector<std::string> valueTexts;
        valueTexts.reserve(static_cast<std::size_t>(profile_.FieldCount));
        for (int field = 0; field < profile_.FieldCount; ++field) {
            valueTexts.push_back(kelvra::ValueText(
                profile_, field, exported.ReportValues.at(static_cast<std::size_t>(field)),
                separator_));
        }
        return ReportStatus(tlmPath, kelvra::WriteTlmReport(profile_, valueTexts,
                                                            exported.ReportTimestamp, namedAfter));
    }

    const ExportOptions& options_;
    const kelvra::TelemetryProfile& profile_;
    OutputClaims& claims_;
    std::string separator_;
    const kelvra::Limits& limits_;
};

// Ends the program as the signal would, without the named temporary files of the exports under
// way (on file systems where a file being written can't go without a name).
extern "C" void EndOnSignal(int signalNumber) {
    kelvra::RemoveUnfinishedFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The limits of --limits (none without it), its bad lines named on stderr; nothing, with the
// reason on stderr, when the file can't be read: a nightly check must not pass for lack of it.
std::optional<kelvra::Limits> ReadLimits(const ExportOptions& options) {
    if (!options.LimitsFile) return kelvra::Limits(options.Profile->FieldCount);
    const std::string& path = *options.LimitsFile;
    const kelvra::LimitsReading reading = kelvra::ReadLimitsFile(path, *options.Profile);
    if (!reading.Found || !reading.Refusal.empty()) {
        std::cerr << "kelvra_export: limits file '" << Shown(path) << "' "
                  << (reading.Found ? "can't be read: " + reading.Refusal : "does not exist")
                  << '\n'
                  << kelvra::exporter::kUsageLine
                  << "Try 'kelvra_export --help' for more information.\n";
        return std::nullopt;
    }
    for (const kelvra::LimitsProblem& problem : reading.Problems) {
        PrintError(path, kelvra::DescribeProblem(problem) + "; the other lines apply");
    }
    return reading.Fields;
}

// Prints a text that is the whole answer of the run (--help, --version).
int PrintAnswer(std::string_view text) {
    std::cout << text;
    return FlushStandardOutput() ? kExitClean : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    ExportOptions options;
    try {
        options = kelvra::exporter::ParseExportArguments(args);
    } catch (const kelvra::exporter::UsageError& error) {
        std::cerr << "kelvra_export: " << error.what() << '\n'
                  << kelvra::exporter::kUsageLine
                  << "Try 'kelvra_export --help' for more information.\n";
        return kExitUsage;
    }
    if (options.Help) return PrintAnswer(kelvra::exporter::kHelpText);
    if (options.Version) return PrintAnswer("kelvra_export " KELVRA_VERSION "\n");

    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, EndOnSignal);
    const std::string separator = LocaleDecimalSeparator();
    const std::optional<kelvra::Limits> limits = ReadLimits(options);
    if (!limits) return kExitUsage;
    OutputClaims claims(options.Files);
    FileExporter exporter(options, claims, separator, *limits);
    FileResult all;
    for (const std::string& file : options.Files) {
        const FileResult result = exporter.Export(file);
        all.Failed = all.Failed || result.Failed;
        all.NotAsRead = all.NotAsRead || result.NotAsRead;
        all.RedCrossed = all.RedCrossed || result.RedCrossed;
    }
    if (!FlushStandardOutput()) all.Failed = true;
    if (all.Failed) return kExitFailure;
    if (all.RedCrossed) return kExitRedLimitCrossed;
    return all.NotAsRead ? kExitRowsNotAsRead : kExitClean;
}
