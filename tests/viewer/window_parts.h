// What tests reach for in a main window beyond what it offers the program: its parts, found by
// the object names the window gives them or as its one child of their kind, and its commands,
// run as the user runs them.
#pragma once

#include <QString>

class QWidget;

namespace kelvra {
class MainWindow;
class StatusLine;
class WindowLoader;
}  // namespace kelvra

namespace kelvra::test {

// The client area ("ClientArea"), which the screenshot copies.
QWidget* ClientAreaOf(MainWindow& window);
// The status line Text4.
StatusLine* StatusLineOf(MainWindow& window);
// The window's side of every load, which keeps InputPath.
const WindowLoader& LoaderOf(MainWindow& window);

// The index of the grid's tab page that holds `control` (the Dump list, the Limits list), or -1.
int TabPageHolding(MainWindow& window, const QWidget* control);

// Opens `path` as a drop of that one file does: the open command without its dialog.
void OpenFile(MainWindow& window, const QString& path);
// Clicks the screenshot button Command1 ("S"), shown or hidden by the settings file.
void TakeScreenshot(MainWindow& window);
// Triggers the menu item or menu command named `name` ("WriteCSVFile", "MnuInfo", ...); false
// when the window has none of that name.
bool TriggerMenuItem(MainWindow& window, const QString& name);

}  // namespace kelvra::test
