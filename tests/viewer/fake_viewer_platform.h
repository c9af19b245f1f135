// Answers for the desktop in tests: scripted file choices and programs, recorded messages and
// program starts, grabs made with Qt itself, and the system's places as the test sets them.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "fake_program_run.h"
#include "platform/viewer_platform.h"

namespace kelvra::test {

class FakeViewerPlatform : public ViewerPlatform {
  public:
    struct Message {
        QString Title;
        QString Text;
        MessageIcon Icon;
    };
    struct ProcessStart {
        QString Program;
        QStringList Arguments;
        std::chrono::milliseconds Limit;
    };

    // A scripted answer of the file dialog: the chosen paths, or Cancel.
    struct FileChoice {
        bool Cancel = false;
        QStringList Paths;
    };

    // Each dialog takes the next scripted answer; with none left, the dialog is cancelled.
    std::deque<FileChoice> FileChoices;
    // Runs while the dialog is "open", before it answers: to look at the window meanwhile.
    std::function<void()> WhileDialogOpen;
    // Whether StartProgram can start programs.
    bool ProcessesStart = true;
    // What every program started does: by default it exits with 0 at once, making nothing.
    FakeProgramRun::Script Program;

    // The programs FindProgram finds (under /usr/bin); the converter by default.
    QStringList ProgramsOnPath{QStringLiteral("nconvert")};
    // What UserPicturesFolder answers.
    QString PicturesFolder;
    // What CanWriteIn answers; nullopt asks the file system.
    std::optional<bool> FoldersWritable;
    // What SystemSettingsFile and SystemLimitsFile answer: none, so tests never read the
    // machine's own files.
    QString SettingsFile;
    QString LimitsFile;

    std::vector<QStringList> DialogFilters;
    std::vector<Message> Messages;
    std::vector<ProcessStart> Starts;
    // Programs ended by their owner before they had finished.
    int ProgramsEndedEarly = 0;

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

}  // namespace kelvra::test
