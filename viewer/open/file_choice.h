// The rules a choice of files follows, whether it comes from the file-open dialog or from a
// drop onto the window: the entries of the dialog's type list, the size of the reply the
// dialog may hand back, and the order in which the chosen files are loaded.
#pragma once

#include <QString>
#include <QStringList>

namespace kelvra {

// The dialog's type list, the first entry active: "SQL Files (*.sql *.sql.gz *.sql.xz
// *.sql.zst *.sql.bz2 *.sql.lz4)" (dumps as they are kept, compressed or not), "Text Files
// (*.txt)", "All Files (*)".
QStringList OpenDialogFilters();

// Characters the dialog's reply may hold, its closing NULs included. A larger choice is
// refused with kTooManyFilesMessage.
inline constexpr qsizetype kDialogReplyCapacity = 2048;
inline constexpr char kTooManyFilesMessage[] = "Es wurden zu viele Dateien ausgewählt!";
// The title of a message box that names none of its own.
inline constexpr char kApplicationTitle[] = "Kelvra Telemetry Decoder";

// The length of the reply that hands back `paths`, as the dialog packs it: one path and its
// closing NUL; or for several, the folder of the first, then each name, each followed by a
// NUL, and one more NUL at the end. A path outside that folder counts whole. 0 for none.
qsizetype DialogReplyLength(const QStringList& paths);

// Whether the dialog could hand back `paths` at all.
bool FitsDialogReply(const QStringList& paths);

// `paths` in ascending order without regard to case (paths equal but for case keep their
// order): the order in which chosen files are loaded.
QStringList LoadingOrder(QStringList paths);

}  // namespace kelvra
