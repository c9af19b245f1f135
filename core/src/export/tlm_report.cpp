/*
 * Builds the text of a snapshot report, two fields to a line, and writes it next to the input
 * file's name with the extension .tlm. WriteTlmReport drives it all: banner, rule, blank line,
 * then the field lines, which the line builders pad into columns through PadRight. The outcome,
 * good or bad, comes back only as a status text.
 */
#include "kelvra/tlm_report.h"

#include <string>

#include "kelvra/csv_export.h"
#include "kelvra/export_path.h"
#include "kelvra/text_file_writer.h"

namespace kelvra {
namespace {

constexpr std::string_view kBanner = "Kelvra Telemetry Decoder - TLM snapshot report";
constexpr std::size_t kRuleLength = 51;
constexpr std::string_view kColumnSeparator = " |  ";

constexpr int kNameWidth = 32;
constexpr int kValueWidth = 10;
constexpr int kLeftUnitWidth = 10;
constexpr int kRightUnitWidth = 8;

// Counts characters, not bytes: a UTF-8 continuation byte belongs to the character before it.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // "°C" is the bytes C2 B0 43: B0 masks to 80 and is skipped, so the count is 2 and the
        // column stays aligned.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string_view NameOf(const TelemetryProfile& profile, int field) {
    // A field outside the names gives an empty text, which PadRight turns into a blank column, so
    // the rest of the line keeps its place.
    return field >= 0 && field < static_cast<int>(profile.FieldNames.size())
               ? profile.FieldNames[static_cast<std::size_t>(field)]
               : std::string_view{};
}

std::string_view ValueOf(const std::vector<std::string>& values, int field) {
    return field >= 0 && field < static_cast<int>(values.size())
               ? std::string_view(values[static_cast<std::size_t>(field)])
               : std::string_view{};
}

}  // namespace

std::string PadRight(std::string_view text, int width) {
    std::string padded(text);
    const std::size_t length = CharacterCount(text);
    // Text wider than the column is kept whole and pushes the rest of the line right. The test for
    // a positive width must come before the cast, which would turn a negative one into a huge
    // length.
    if (width > 0 && length < static_cast<std::size_t>(width)) {
        padded.append(static_cast<std::size_t>(width) - length, ' ');
    }
    return padded;
}

std::string TlmPairLine(const TelemetryProfile& profile, const std::vector<std::string>& values,
                        int field) {
    const int right = field + 1;
    std::string line = PadRight(NameOf(profile, field), kNameWidth);
    line += PadRight(ValueOf(values, field), kValueWidth);
    line += PadRight(profile.UnitOf(field), kLeftUnitWidth);
    line += kColumnSeparator;
    line += PadRight(NameOf(profile, right), kNameWidth);
    line += PadRight(ValueOf(values, right), kValueWidth);
    line += PadRight(profile.UnitOf(right), kRightUnitWidth);
    return line;
}

std::string TlmSingleLine(const TelemetryProfile& profile, const std::vector<std::string>& values,
                          int field) {
    std::string line = PadRight(NameOf(profile, field), kNameWidth);
    line += PadRight(ValueOf(values, field), kValueWidth);
    line += PadRight(profile.UnitOf(field), kLeftUnitWidth);
    return line;
}

std::string TlmBanner(std::string_view timestamp) {
    std::string banner(kBanner);
    if (!timestamp.empty()) banner.append(" - ").append(timestamp);
    return banner;
}

std::string WriteTlmReport(const TelemetryProfile& profile,
                           const std::vector<std::string>& valueTexts, std::string_view timestamp,
                           std::string_view inputPath) {
    if (inputPath.empty()) return std::string(kNoInputFile);
    const std::string path = ExportFilePath(inputPath, ".tlm");

    TextFileWriter writer(path);
    writer.WriteLine(TlmBanner(timestamp));
    writer.WriteLine(std::string(kRuleLength, '='));
    writer.WriteLine("");
    int field = 0;
    // With 5 fields the pairs are 0-1 and 2-3, and the loop leaves field at 4 for the single line;
    // with 4 it ends at 4 and nothing is left.
    for (; field + 1 < profile.FieldCount; field += 2) {
        writer.WriteLine(TlmPairLine(profile, valueTexts, field));
    }
    // An odd field count leaves the last field out of every pair; it gets a line of its own.
    if (field < profile.FieldCount) writer.WriteLine(TlmSingleLine(profile, valueTexts, field));

    // The writer remembers a failed write, so this one check covers every line above. Until Commit
    // renames the finished file, an older report at the path stays as it was.
    if (!writer.Commit()) return WriteFailedStatus(path, writer.Error());
    return path + std::string(kHasBeenWritten);
}

}  // namespace kelvra
