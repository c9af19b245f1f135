// Keeps at most one About window: the Info command shows it, or brings the open one to the
// front. Closing the window destroys it; the next Info command makes a new one.
#pragma once

#include <QPointer>

#include "about/about_window.h"

namespace kelvra {

class AboutWindowHolder {
  public:
    AboutWindowHolder() = default;
    AboutWindowHolder(const AboutWindowHolder&) = delete;
    AboutWindowHolder& operator=(const AboutWindowHolder&) = delete;
    // An open About window goes with its holder (Exit closes both windows).
    ~AboutWindowHolder();

    // Shows the About window without making it modal: a new one centred on the screen when
    // none is open, otherwise the open one raised and activated. Returns it.
    AboutWindow* Show();
    // The open About window, or nullptr when none is.
    AboutWindow* Window() const { return window_; }

  private:
    QPointer<AboutWindow> window_;
};

}  // namespace kelvra
