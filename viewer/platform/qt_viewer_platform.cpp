/*
 * Answers the viewer's requests to the desktop with Qt's dialogs, standard paths and file checks,
 * and with two paths fixed at build time. The object holds no state, so no call depends on an
 * earlier one. The dialog and the message box return only once they are closed, while a started
 * program lives on in the ProgramRun handed to the caller, who owns it and ends the program by
 * destroying it.
 */
#include "platform/qt_viewer_platform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include "platform/qt_program_run.h"

namespace kelvra {

std::optional<QStringList> QtViewerPlatform::ChooseFilesToOpen(QWidget* parent,
                                                               const QStringList& filters) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    // first() must not be called on an empty list, so without filters the dialog keeps its own
    // default.
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

void QtViewerPlatform::ShowMessage(QWidget* parent, const QString& title, const QString& text,
                                   MessageIcon icon) {
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    if (icon == MessageIcon::Warning) boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Critical) boxIcon = QMessageBox::Critical;
    if (icon == MessageIcon::NoIcon) boxIcon = QMessageBox::NoIcon;
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

std::unique_ptr<ProgramRun> QtViewerPlatform::StartProgram(const QString& program,
                                                           const QStringList& arguments,
                                                           std::chrono::milliseconds limit,
                                                           ProgramRun::Finished finished) {
    // The run exists before the start because its constructor sets the process group and connects
    // the signals. When Start fails, the run is destroyed on return with `finished` uncalled, as
    // Start has already cut the connections.
    auto run = std::make_unique<QtProgramRun>(limit, std::move(finished));
    if (!run->Start(program, arguments)) return nullptr;
    return run;
}

// Without a widget the result is a null image, which WritePictureFile turns into a failure text.
QImage QtViewerPlatform::GrabWidget(QWidget* widget) {
    // grab() renders at the widget's device pixel ratio: device pixels, not the unscaled size.
    return widget ? widget->grab().toImage() : QImage();
}

QString QtViewerPlatform::FindProgram(const QString& program) {
    return QStandardPaths::findExecutable(program);
}

QString QtViewerPlatform::UserPicturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

bool QtViewerPlatform::CanWriteIn(const QString& folder) {
    const QFileInfo info(folder);
    // A missing folder fails isDir(), so it counts as not writable. Nothing is created to find
    // out.
    return info.isDir() && info.isWritable();
}

QString QtViewerPlatform::SystemSettingsFile() {
    // Where the package installs the settings file (see packaging/CMakeLists.txt).
    return QStringLiteral(KELVRA_SYSTEM_SETTINGS_FILE);
}

QString QtViewerPlatform::SystemLimitsFile() {
    return QStringLiteral(KELVRA_SYSTEM_LIMITS_FILE);
}

}  // namespace kelvra
