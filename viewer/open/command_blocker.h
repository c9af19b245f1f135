// The commands that must wait while a multi-file open lets the window process its events
// between two files: the open command itself, the day choice and the export items. They are
// disabled for that time, so a click can't start a second load inside the first.
#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace kelvra {

class CommandBlocker {
  public:
    // Adds a command to block. Commands destroyed meanwhile are passed over.
    void Add(QAction* action);
    void Add(QWidget* widget);

    // Disables every command until the hold ends; holds may nest, the last one to end
    // enables them again.
    class Hold {
      public:
        explicit Hold(CommandBlocker& blocker);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        CommandBlocker& blocker_;
    };

    bool IsBlocking() const { return holds_ > 0; }

  private:
    void SetEnabled(bool enabled);

    std::vector<QPointer<QAction>> actions_;
    std::vector<QPointer<QWidget>> widgets_;
    int holds_ = 0;
};

}  // namespace kelvra
