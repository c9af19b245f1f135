// What the viewer asks of the desktop beyond its own window: a file-open dialog, a message box,
// running another program beside it and copying what the window shows, and the places the system
// gives it (the program search, the user's picture folder, the system-wide settings file).
// The window takes it as an interface so that tests can answer for the desktop.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/program_run.h"

class QWidget;

namespace kelvra {

class ViewerPlatform {
  public:
    // NoIcon: a plain box, as for the too-many-files message.
    enum class MessageIcon { Information, Warning, Critical, NoIcon };

    virtual ~ViewerPlatform() = default;

    // Shows a file-open dialog over `parent` that allows several files; `filters` lists the
    // entries of its type list ("SQL Files (*.sql)" ...), the first one active. Returns the
    // chosen full paths, or nullopt when the user cancelled.
    virtual std::optional<QStringList> ChooseFilesToOpen(QWidget* parent,
                                                         const QStringList& filters) = 0;

    // Shows a message box with an OK button and waits until it is closed.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                             MessageIcon icon) = 0;

    // Starts `program` (found through PATH) with `arguments` as a process of its own and
    // returns at once; it runs beside the window. Its standard input is empty, and what it
    // writes is read and dropped (see ProgramRun::Outcome): none of it reaches the viewer's
    // terminal. `finished` is told how it ended, or that it did not end within `limit`, when
    // it is killed. Null when it could not be started; `finished` is never called then.
    virtual std::unique_ptr<ProgramRun> StartProgram(const QString& program,
                                                     const QStringList& arguments,
                                                     std::chrono::milliseconds limit,
                                                     ProgramRun::Finished finished) = 0;

    // The pixels that `widget` shows at this moment, in device pixels: its size times the
    // screen's scale, pixel for pixel what the screen shows.
    virtual QImage GrabWidget(QWidget* widget) = 0;

    // The full path under which `program` is found through PATH, or the empty text when it
    // is not there.
    virtual QString FindProgram(const QString& program) = 0;

    // The user's own picture folder (it may not exist yet), or the empty text when the system
    // names none.
    virtual QString UserPicturesFolder() = 0;

    // Whether this user may create files in the existing folder `folder`.
    virtual bool CanWriteIn(const QString& folder) = 0;

    // The settings file that an installed viewer reads when its own folder holds no conf.ini,
    // or the empty text for none.
    virtual QString SystemSettingsFile() = 0;
    // The limits file that an installed viewer reads when its own folder holds no limits.ini
    // and the settings name none, or the empty text for none.
    virtual QString SystemLimitsFile() = 0;
};

}  // namespace kelvra
