// The command line of kelvra_export: what it asks for, and its usage and help texts.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kelvra/telemetry_profile.h"

namespace kelvra::exporter {

// The one-line synopsis, printed with every usage error.
extern const std::string_view kUsageLine;
// The whole --help text.
extern const std::string_view kHelpText;

struct ExportOptions {
    const TelemetryProfile* Profile = nullptr;
    std::string Day;                        // the day filter: kAllDays unless --day
    std::optional<int> Record;              // --record: 1 .. the profile's Capacity
    std::optional<std::string> OutputDir;   // --output-dir: an existing folder
    bool AllRows = false;                   // --all-rows: no capacity but the file's rows
    std::optional<std::string> LimitsFile;  // --limits: the limits file
    std::vector<std::string> Files;
    bool Help = false;
    bool Version = false;
};

// Thrown for a command line that can't be run; the text says what is wrong.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Options may be given as "--name value" or
// "--name=value"; "--" ends the options. --profile takes highfreq, adcs or eps in any case.
// --record must be a whole number from 1 to the profile's Capacity (a record beyond it can
// never be loaded), or any record with --all-rows; --output-dir must name an existing folder. With
// --help or --version nothing else is checked. Throws UsageError for anything else that is wrong.
ExportOptions ParseExportArguments(const std::vector<std::string_view>& args);

}  // namespace kelvra::exporter
