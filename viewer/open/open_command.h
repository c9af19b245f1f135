// The open command "Open SQL File": empties the view, lets the user choose one or more dump
// files and loads them one after another in sorted order. A drop of files onto the window runs
// the same command with the dropped files as the choice.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

class QWidget;

namespace kelvra {

class CommandBlocker;
class FieldGrid;
class StatusLine;
class ViewerPlatform;
class WindowLoader;

class OpenCommand : public QObject {
    Q_OBJECT
  public:
    // Everything passed in must outlive the command. `window` parents the dialog and the
    // message box. `blocker` holds the commands that wait while the files load.
    OpenCommand(const TelemetryProfile& profile, FieldGrid& grid, RecordStore& store,
                ViewerPlatform& platform, WindowLoader& loader, StatusLine& statusLine,
                CommandBlocker& blocker, QWidget* window);

    // The menu command: field labels anew, value boxes empty, RecordCount 0; then the file
    // dialog. A choice replaces the chosen files; Cancel keeps the previous ones (none at
    // first); either way the chosen files are loaded. A choice too long for the dialog's
    // reply shows kTooManyFilesMessage and loads nothing. Does nothing while already loading.
    void Run();

    // The same command with `paths` as the dialog's answer (a drop, the command line).
    void OpenFiles(const QStringList& paths);

    // The chosen files, List3 (a list the user never sees), in the order they load: ascending,
    // without regard to case.
    const QStringList& ChosenFiles() const { return chosen_; }

    // True while the chosen files load; the window processes its events between two files.
    bool IsRunning() const { return running_; }

    // Loads no further file of a running open (the window is closing); the file being read
    // is finished.
    void Stop() { stopRequested_ = true; }

  private:
    void ResetView();
    void RunWithChoice(const std::optional<QStringList>& choice);
    void LoadChosenFiles();

    const TelemetryProfile& profile_;
    FieldGrid& grid_;
    RecordStore& store_;
    ViewerPlatform& platform_;
    WindowLoader& loader_;
    StatusLine& statusLine_;
    CommandBlocker& blocker_;
    QPointer<QWidget> window_;

    QStringList chosen_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace kelvra
