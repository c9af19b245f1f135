/*
 * Turns the outcome of a load into one-line English notes. The first two functions work from a
 * path and always give a text, while the other two read the counters of a LoadSummary and give an
 * empty string when there is nothing to report. No state is kept, so they can be called in any
 * order.
 */
#include "kelvra/load_notes.h"

namespace kelvra {

std::string CutShortText(std::string_view path) {
    return std::string(path) + " ends inside a statement of the table: it may be cut short";
}

std::string DamagedText(std::string_view path, std::uint64_t bytesBeforeDamage,
                        std::string_view decimalSeparator) {
    constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
    // Two decimals below 1 MB, one below 10, none above: never rounded up.
    const std::uint64_t hundredths = bytesBeforeDamage * 100 / kMegabyte;
    std::string megabytes = std::to_string(bytesBeforeDamage / kMegabyte);
    if (hundredths < 100) {
        // Both digits are written even when the first is zero: 5 hundredths with "." as separator
        // gives 0.05.
        megabytes += std::string(decimalSeparator) + std::to_string(hundredths / 10) +
                     std::to_string(hundredths % 10);
    } else if (hundredths < 1000) {
        // The % 10 drops the whole megabytes already written: 157 hundredths leaves 5, so the text
        // is 1.5, cut rather than rounded.
        megabytes += std::string(decimalSeparator) + std::to_string(hundredths / 10 % 10);
    }
    return std::string(path) + ": compressed data damaged after " + megabytes +
           " MB; the rows before it were loaded";
}

std::string ColumnsNote(const LoadSummary& summary, const TelemetryProfile& profile) {
    if (summary.StatementsNamingOtherColumns <= 0) return {};
    return "the " + std::string(profile.TableName) + " statement names " +
           std::to_string(summary.OtherColumnsNamed) + " columns where the table has " +
           std::to_string(profile.RecordWidth) + "; values are read by position";
}

std::string OtherWidthNote(const LoadSummary& summary, const TelemetryProfile& profile) {
    if (summary.RowsOfOtherWidth <= 0) return {};
    std::string values = std::to_string(summary.FewestValuesOfOtherWidth);
    // Equal bounds give a single number, different ones a range such as "3 to 5".
    if (summary.MostValuesOfOtherWidth != summary.FewestValuesOfOtherWidth) {
        values += " to " + std::to_string(summary.MostValuesOfOtherWidth);
    }
    const std::string table = " values where the " + std::string(profile.TableName) +
                              " table has " + std::to_string(profile.RecordWidth);
    // A single row is named by its number, with no count before it.
    if (summary.RowsOfOtherWidth == 1) {
        return "row " + std::to_string(summary.FirstRowOfOtherWidth) + " holds " + values + table;
    }
    return std::to_string(summary.RowsOfOtherWidth) + " rows hold " + values + table +
           ", the first is row " + std::to_string(summary.FirstRowOfOtherWidth);
}

}  // namespace kelvra
