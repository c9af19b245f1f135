#include "export/export_commands.h"

#include <QLabel>

#include "grid/field_grid.h"
#include "kelvra/csv_export.h"
#include "kelvra/export_path.h"
#include "kelvra/tlm_report.h"
#include "load/window_loader.h"
#include "platform/native_path.h"
#include "widgets/status_line.h"

namespace kelvra {
namespace {

std::string ToLocalPath(const QString& path) {
    return PathToNative(path).toStdString();
}

// A path in the file system's bytes, as people read it.
QString PathShown(const std::string& path) {
    return PathForDisplay(PathFromNative(QByteArray::fromStdString(path)));
}

// A status text of the core, which starts with the path `path` it wrote (or names none): the
// path as people read it, then the core's own words.
QString StatusFromCore(const std::string& text, const std::string& path) {
    if (path.empty() || !text.starts_with(path)) return PathShown(text);
    return PathShown(path) + QString::fromStdString(text.substr(path.size()));
}

}  // namespace

ExportCommands::ExportCommands(const TelemetryProfile& profile, const RecordStore& store,
                               const FieldGrid& grid, const QLabel& timestampLabel,
                               const WindowLoader& loader, StatusLine& statusLine,
                               std::string decimalSeparator)
    : profile_(profile),
      store_(store),
      grid_(grid),
      timestampLabel_(timestampLabel),
      loader_(loader),
      statusLine_(statusLine),
      decimalSeparator_(std::move(decimalSeparator)) {}

void ExportCommands::WriteCsvFile() {
    const std::string input = ToLocalPath(loader_.InputPath());
    const std::string path = input.empty() ? std::string() : ExportFilePath(input, ".csv");
    statusLine_.Show(
        StatusFromCore(
            WriteCsvExport(profile_, store_, store_.RecordCount(), input, decimalSeparator_), path),
        PathShown(path));
}

void ExportCommands::WriteTlmFile() {
    const std::string input = ToLocalPath(loader_.InputPath());
    const std::string path = input.empty() ? std::string() : ExportFilePath(input, ".tlm");
    statusLine_.Show(StatusFromCore(WriteTlmReport(profile_, grid_.ValueTexts(),
                                                   timestampLabel_.text().toStdString(), input),
                                    path),
                     PathShown(path));
}

}  // namespace kelvra
