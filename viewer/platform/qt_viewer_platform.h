// The desktop as Qt gives it: QFileDialog, QMessageBox, QProcess (QtProgramRun), QWidget::grab and
// QStandardPaths; the system-wide settings file is the one the package installs.
#pragma once

#include "platform/viewer_platform.h"

namespace kelvra {

class QtViewerPlatform : public ViewerPlatform {
  public:
    std::optional<QStringList> ChooseFilesToOpen(QWidget* parent,
                                                 const QStringList& filters) override;
    void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                     MessageIcon icon) override;
    std::unique_ptr<ProgramRun> StartProgram(const QString& program, const QStringList& arguments,
                                             std::chrono::milliseconds limit,
                                             ProgramRun::Finished finished) override;
    QImage GrabWidget(QWidget* widget) override;
    QString FindProgram(const QString& program) override;
    QString UserPicturesFolder() override;
    bool CanWriteIn(const QString& folder) override;
    QString SystemSettingsFile() override;
    QString SystemLimitsFile() override;
};

}  // namespace kelvra
