/*
 * Finds parts of a main window by searching its child objects, and runs its commands through those
 * parts or through its opener. The searches descend through nested children, so a part is found
 * wherever the layout puts it.
 */
#include "window_parts.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include "app/main_window.h"
#include "load/window_loader.h"
#include "open/open_command.h"
#include "widgets/status_line.h"

namespace kelvra::test {

QWidget* ClientAreaOf(MainWindow& window) {
    return window.findChild<QWidget*>(QStringLiteral("ClientArea"));
}

StatusLine* StatusLineOf(MainWindow& window) {
    return window.findChild<StatusLine*>(QStringLiteral("Text4"));
}

const WindowLoader& LoaderOf(MainWindow& window) {
    // Dereferenced unchecked, so the window must already own its loader.
    return *window.findChild<WindowLoader*>();
}

int TabPageHolding(MainWindow& window, const QWidget* control) {
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    if (tabs == nullptr || control == nullptr) return -1;
    for (int page = 0; page < tabs->count(); ++page) {
        // A page is not its own ancestor, so passing the page widget itself gives -1, as does a
        // control outside the tabs.
        if (tabs->widget(page)->isAncestorOf(control)) return page;
    }
    return -1;
}

void OpenFile(MainWindow& window, const QString& path) {
    window.Opener().OpenFiles({path});
}

void TakeScreenshot(MainWindow& window) {
    if (auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"))) button->click();
}

bool TriggerMenuItem(MainWindow& window, const QString& name) {
    auto* item = window.findChild<QAction*>(name);
    if (item == nullptr) return false;
    item->trigger();
    return true;
}

}  // namespace kelvra::test
