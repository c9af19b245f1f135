/*
 * Turns the command line into an ExportOptions and holds the usage and help texts. The parse loop
 * walks the arguments once, splits an option at its first "=" and has TakeValue fetch the value,
 * which moves the loop's index on when the value is the next argument. Checks of a single value
 * happen inside the loop; CheckTogether runs after it, so options may come in any order. A command
 * line that can't be run leaves as a UsageError, which main answers with its message, the synopsis
 * and exit status 2.
 */
#include "export_options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "kelvra/quoted_name.h"
#include "kelvra/sql_dump_loader.h"

namespace kelvra::exporter {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file and main could not link to it.
const std::string_view kUsageLine =
    "Usage: kelvra_export --profile highfreq|adcs|eps [--day DAY] [--record N]\n"
    "                     [--all-rows] [--limits FILE] [--output-dir DIR] FILE...\n";

// The first lines repeat kUsageLine, so a new option has to go into both texts. The exit statuses
// and their precedence mirror what main returns; 2 comes first because a usage error ends the run
// before any file is exported.
const std::string_view kHelpText =
    "Usage: kelvra_export --profile highfreq|adcs|eps [--day DAY] [--record N]\n"
    "                     [--all-rows] [--limits FILE] [--output-dir DIR] FILE...\n"
    "\n"
    "Loads each SQL dump FILE, in the order given, and writes its records as a CSV file\n"
    "beside it (the file name cut at its first \".\", then \".csv\"). A FILE compressed with\n"
    "gzip, bzip2, xz, zstd or lz4 is read as the dump it holds, known by its first bytes\n"
    "whatever its name: eps.2017-08-30.sql.gz gives eps.csv.\n"
    "\n"
    "  --profile NAME     the table the files hold: highfreq, adcs or eps (any case)\n"
    "  --day DAY          keep only the rows of DAY (YYYY-MM-DD); default: all days\n"
    "  --record N         also write the TLM report (\".tlm\") of record N, counted from 1\n"
    "  --all-rows         export every row of the file, also past the records a viewer\n"
    "                     holds (100000 HighFreq, 1000 ADCS or EPS)\n"
    "  --limits FILE      check the records against the limits in FILE (see limits.ini(5)):\n"
    "                     one line per excursion out of a field's range on standard output\n"
    "  --output-dir DIR   write the outputs into the folder DIR, under the same names\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "A malformed row (a stray quote, a missing \")\", a row cut off by a line break) is left\n"
    "out and named on standard error: \"FILE: row N is malformed and was not loaded\", the\n"
    "first 10 of a file, then their count. The other rows load as usual.\n"
    "\n"
    "Rows are also counted when they hold another number of values than the table has\n"
    "(read by position: missing values are 0, extra ones left out), and a statement of the\n"
    "table that ends without its \";\" is named (\"FILE ends inside a statement of the table:\n"
    "it may be cut short\"): the file may be cut short, or still being written.\n"
    "Compressed data that are corrupt or cut short are named (\"FILE: compressed data\n"
    "damaged after N MB; the rows before it were loaded\"); the rows before the damage are\n"
    "exported.\n"
    "\n"
    "Nothing is written for a FILE that can't be read (\"FILE: not a regular file\" for a\n"
    "FIFO or a device), that changed while it was read (a dump written over it meanwhile),\n"
    "that holds no INSERT statement of the table, or that is a compressed tar archive, so\n"
    "an earlier export stays. An output\n"
    "is never written over an input file of the run, nor twice in a run: the first FILE\n"
    "keeps the name, a later one is not exported. A --day that matches no row writes the\n"
    "CSV header alone, with a warning.\n"
    "\n"
    "Numbers are written with the decimal separator of the locale (LC_ALL, LC_NUMERIC,\n"
    "LANG).\n"
    "\n"
    "With --limits, each file's CSV is followed on standard output by a line per excursion, a\n"
    "run of records in which a field's value lies outside its yellow range (or its red one):\n"
    "  FILE: FIELD: red|yellow, records FIRST (TIME) to LAST (TIME), N records, worst V at\n"
    "  record R\n"
    "red first, then by time. A bad line of the limits file is named on standard error; the\n"
    "other lines still apply.\n"
    "\n"
    "Exit status (when several apply, the first of 2, 1, 4, 3, 0):\n"
    "  0  every file was written cleanly, every row as read\n"
    "  1  some file was not exported (or its report not written)\n"
    "  2  usage error (an unreadable limits file included)\n"
    "  3  every file was exported, but not every row as read: malformed rows, rows past\n"
    "     the viewers' capacity (without --all-rows), a statement cut short, or rows of\n"
    "     another number of values, or compressed data damaged\n"
    "  4  every file was exported, and a record crossed a red bound of the limits\n";

namespace {

// Changes only the bytes A to Z, whatever the locale: 'H' - 'A' + 'a' gives 'h', so "HighFreq"
// becomes "highfreq". Other bytes stay as they are.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Takes the value of `option`, given either as the next argument or after "=".
std::string TakeValue(std::string_view option, std::optional<std::string_view> attached,
                      const std::vector<std::string_view>& args, std::size_t& index) {
    // An attached value counts even when it is empty, as in "--day=", and leaves the index alone.
    if (attached) return std::string(*attached);
    if (index + 1 >= args.size()) {
        throw UsageError("option " + std::string(option) + " needs a value");
    }
    // The index belongs to the caller's loop: moving it here keeps the value from being read again
    // as a file name or an option.
    return std::string(args[++index]);
}

int ParseRecordNumber(const std::string& text) {
    int number = 0;
    // from_chars ignores the locale and accepts neither leading blanks nor a "+", so " 5" and "+5"
    // are refused below as not a number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Asked before the general test, which would also catch this error but call a number too large
    // for int "not a number".
    if (error == std::errc::result_out_of_range) {
        throw UsageError("record number '" + QuotedName(text) + "' is out of range");
    }
    // Parsing stops at the first character that doesn't fit: "12x" yields 12 with end at the "x",
    // so the whole text must have been used up. An empty text fails through the error code.
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw UsageError("record number '" + QuotedName(text) + "' is not a number");
    }
    // "0" and "-3" parse as numbers and are stopped here; the upper bound waits for CheckTogether,
    // as it depends on the profile and --all-rows.
    if (number < 1) throw UsageError("record number '" + QuotedName(text) + "' is not 1 or more");
    return number;
}

// Checks what depends on more than one option.
void CheckTogether(const ExportOptions& options) {
    if (!options.Profile) throw UsageError("no --profile given");
    if (options.Files.empty()) throw UsageError("no FILE given");
    // With a Capacity of 1000, record 1000 passes and 1001 is refused unless --all-rows is given.
    // Profile may be dereferenced because the null test above has thrown already.
    if (options.Record && *options.Record > options.Profile->Capacity && !options.AllRows) {
        throw UsageError("record number " + std::to_string(*options.Record) +
                         " is beyond the store's " + std::to_string(options.Profile->Capacity) +
                         " " + std::string(options.Profile->TableName) + " records");
    }
    if (options.OutputDir) {
        std::error_code status;
        const std::string shown = QuotedName(*options.OutputDir);
        // The overloads with an error_code report failure by returning false instead of throwing
        // filesystem_error, which main's handler for UsageError would not catch.
        if (!std::filesystem::exists(*options.OutputDir, status)) {
            throw UsageError("output folder '" + shown + "' does not exist");
        }
        if (!std::filesystem::is_directory(*options.OutputDir, status)) {
            throw UsageError("output folder '" + shown + "' is not a folder");
        }
    }
}

}  // namespace

ExportOptions ParseExportArguments(const std::vector<std::string_view>& args) {
    ExportOptions options;
    // The struct's own default is an empty string, while the exporter compares Day with kAllDays
    // to tell whether a filter was asked for.
    options.Day = std::string(kAllDays);
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // File names may stand between options. A lone "-" is not one of them: it goes on to the
        // option tests and ends as unknown, unless "--" came before.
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
        // Only the first "=" splits, so "--output-dir=a=b" gives the value "a=b".
        if (const auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        if (name == "--help" || name == "-h") {
            options.Help = true;
        } else if (name == "--version") {
            options.Version = true;
        } else if (name == "--profile") {
            const std::string profile = TakeValue(name, attached, args, i);
            // FindProfile gets the lowered name, while the error below quotes the profile as it
            // was typed.
            options.Profile = FindProfile(AsciiLower(profile));
            if (!options.Profile) {
                throw UsageError("unknown profile '" + QuotedName(profile) + "'");
            }
        } else if (name == "--day") {
            options.Day = TakeValue(name, attached, args, i);
        } else if (name == "--record") {
            options.Record = ParseRecordNumber(TakeValue(name, attached, args, i));
        } else if (name == "--output-dir") {
            options.OutputDir = TakeValue(name, attached, args, i);
        } else if (name == "--all-rows" && !attached) {
            // A flag takes no value: "--all-rows=yes" fails this branch's test and ends as an
            // unknown option, quoted whole.
            options.AllRows = true;
        } else if (name == "--limits") {
            options.LimitsFile = TakeValue(name, attached, args, i);
        } else {
            throw UsageError("unknown option '" + QuotedName(arg) + "'");
        }
    }
    // Help and version need neither a profile nor a file. Errors thrown inside the loop still
    // apply to them.
    if (!options.Help && !options.Version) CheckTogether(options);
    return options;
}

}  // namespace kelvra::exporter
