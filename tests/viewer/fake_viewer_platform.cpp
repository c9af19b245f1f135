/*
 * Stands in for the desktop by answering from public fields that a test fills in beforehand, and
 * by recording the calls it wants to check afterwards. Program starts hand out fake runs that play
 * the one shared script.
 */
#include "fake_viewer_platform.h"

#include <QFileInfo>
#include <QWidget>

namespace kelvra::test {

std::optional<QStringList> FakeViewerPlatform::ChooseFilesToOpen(QWidget*,
                                                                 const QStringList& filters) {
    DialogFilters.push_back(filters);
    // Runs before the queue is read, so it can still add the answer that this very dialog takes.
    if (WhileDialogOpen) WhileDialogOpen();
    if (FileChoices.empty()) return std::nullopt;
    // Copied, because pop_front destroys the element.
    const FileChoice choice = FileChoices.front();
    FileChoices.pop_front();
    if (choice.Cancel) return std::nullopt;
    return choice.Paths;
}

void FakeViewerPlatform::ShowMessage(QWidget*, const QString& title, const QString& text,
                                     MessageIcon icon) {
    Messages.push_back({title, text, icon});
}

std::unique_ptr<ProgramRun> FakeViewerPlatform::StartProgram(const QString& program,
                                                             const QStringList& arguments,
                                                             std::chrono::milliseconds limit,
                                                             ProgramRun::Finished finished) {
    // Recorded before the check below, so refused starts are listed as well.
    Starts.push_back({program, arguments, limit});
    if (!ProcessesStart) return nullptr;
    // The run copies the script, so later changes to Program affect only later starts. It keeps a
    // reference to the counter, so this platform must outlive its runs.
    return std::make_unique<FakeProgramRun>(Program, arguments, limit, std::move(finished),
                                            ProgramsEndedEarly);
}

QImage FakeViewerPlatform::GrabWidget(QWidget* widget) {
    return widget ? widget->grab().toImage() : QImage();
}

QString FakeViewerPlatform::FindProgram(const QString& program) {
    return ProgramsOnPath.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
}

QString FakeViewerPlatform::UserPicturesFolder() {
    return PicturesFolder;
}

bool FakeViewerPlatform::CanWriteIn(const QString& folder) {
    // A set value wins over the disk, even for a folder that doesn't exist.
    if (FoldersWritable) return *FoldersWritable;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString FakeViewerPlatform::SystemSettingsFile() {
    return SettingsFile;
}

QString FakeViewerPlatform::SystemLimitsFile() {
    return LimitsFile;
}

}  // namespace kelvra::test
