#include "kelvra/load_notes.h"

namespace kelvra {

std::string CutShortText(std::string_view path) {
    return std::string(path) + " ends inside a statement of the table: it may be cut short";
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
    if (summary.MostValuesOfOtherWidth != summary.FewestValuesOfOtherWidth) {
        values += " to " + std::to_string(summary.MostValuesOfOtherWidth);
    }
    const std::string table = " values where the " + std::string(profile.TableName) +
                              " table has " + std::to_string(profile.RecordWidth);
    if (summary.RowsOfOtherWidth == 1) {
        return "row " + std::to_string(summary.FirstRowOfOtherWidth) + " holds " + values + table;
    }
    return std::to_string(summary.RowsOfOtherWidth) + " rows hold " + values + table +
           ", the first is row " + std::to_string(summary.FirstRowOfOtherWidth);
}

}  // namespace kelvra
