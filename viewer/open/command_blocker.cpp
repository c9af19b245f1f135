/*
 * Keeps a count of nested holds: the step from 0 to 1 disables the registered commands, the step
 * from 1 to 0 enables them, and holds in between change only the count.
 */
#include "open/command_blocker.h"

namespace kelvra {

void CommandBlocker::Add(QAction* action) {
    actions_.emplace_back(action);
    // A command added during a hold starts out disabled like the rest.
    if (IsBlocking() && action != nullptr) action->setEnabled(false);
}

void CommandBlocker::Add(QWidget* widget) {
    widgets_.emplace_back(widget);
    if (IsBlocking() && widget != nullptr) widget->setEnabled(false);
}

void CommandBlocker::SetEnabled(bool enabled) {
    for (const QPointer<QAction>& action : actions_) {
        if (action) action->setEnabled(enabled);
    }
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget) widget->setEnabled(enabled);
    }
}

CommandBlocker::Hold::Hold(CommandBlocker& blocker) : blocker_(blocker) {
    if (blocker_.holds_++ == 0) blocker_.SetEnabled(false);
}

CommandBlocker::Hold::~Hold() {
    if (--blocker_.holds_ == 0) blocker_.SetEnabled(true);
}

}  // namespace kelvra
