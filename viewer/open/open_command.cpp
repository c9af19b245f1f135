/*
 * Runs an open from the choice of files to the last load. Run and OpenFiles both empty the view
 * and meet in RunWithChoice, which checks and sorts the choice before LoadChosenFiles feeds the
 * loader one path at a time. Events are processed before each load, so running_ turns away a
 * nested open and stopRequested_ can end the loop.
 */
#include "open/open_command.h"

#include <QCoreApplication>
#include <QWidget>

#include "grid/field_grid.h"
#include "kelvra/field_labels.h"
#include "load/window_loader.h"
#include "open/command_blocker.h"
#include "open/file_choice.h"
#include "platform/native_path.h"
#include "platform/viewer_platform.h"
#include "widgets/status_line.h"

namespace kelvra {

OpenCommand::OpenCommand(const TelemetryProfile& profile, FieldGrid& grid, RecordStore& store,
                         ViewerPlatform& platform, WindowLoader& loader, StatusLine& statusLine,
                         CommandBlocker& blocker, QWidget* window)
    : QObject(window),
      profile_(profile),
      grid_(grid),
      store_(store),
      platform_(platform),
      loader_(loader),
      statusLine_(statusLine),
      blocker_(blocker),
      window_(window) {}

void OpenCommand::Run() {
    if (running_) return;
    ResetView();
    std::optional<QStringList> choice = platform_.ChooseFilesToOpen(window_, OpenDialogFilters());
    if (choice) {
        // Resolved before the length check and the sort, so both work on the paths that will
        // really be opened.
        for (QString& path : *choice) path = ResolveDialogPath(path);
    }
    RunWithChoice(choice);
}

void OpenCommand::OpenFiles(const QStringList& paths) {
    if (running_) return;
    ResetView();
    RunWithChoice(paths);
}

void OpenCommand::ResetView() {
    InitFieldLabels(profile_, grid_, store_);
    grid_.ClearValueTexts();
    store_.SetRecordCount(0);
}

void OpenCommand::RunWithChoice(const std::optional<QStringList>& choice) {
    // No value means Cancel, which leaves chosen_ alone and loads it again; an empty list would
    // replace it.
    if (choice) {
        if (!FitsDialogReply(*choice)) {
            platform_.ShowMessage(window_, QString::fromUtf8(kApplicationTitle),
                                  QString::fromUtf8(kTooManyFilesMessage),
                                  ViewerPlatform::MessageIcon::NoIcon);
            // The previous choice survives a refusal, but the view has already been emptied.
            return;
        }
        chosen_ = LoadingOrder(*choice);
    }
    LoadChosenFiles();
}

void OpenCommand::LoadChosenFiles() {
    running_ = true;
    // Clears a stop left from an earlier run, which would otherwise end this one at once.
    stopRequested_ = false;
    // Released when the function returns, after running_ is cleared, so the commands come back
    // only when a new open is accepted.
    const CommandBlocker::Hold waitForTheFiles(blocker_);
    // The list is taken once: nothing that runs between two files changes what loads.
    const QStringList files = chosen_;
    for (const QString& path : files) {
        if (stopRequested_) break;
        loader_.SetInputPath(path);
        const QString shown = PathForDisplay(path);
        statusLine_.Show(shown, shown);
        // Repaints the status line (and whatever else waits) before the window goes still.
        QCoreApplication::processEvents();
        // Stop may have been called while the events were processed.
        if (stopRequested_) break;
        loader_.LoadInputPath();
    }
    running_ = false;
}

}  // namespace kelvra
