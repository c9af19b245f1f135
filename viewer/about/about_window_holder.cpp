/*
 * Makes the window on demand and holds it through a QPointer, which Qt sets to null once
 * WA_DeleteOnClose has destroyed the window.
 */
#include "about/about_window_holder.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelvra {

AboutWindowHolder::~AboutWindowHolder() {
    delete window_.data();
}

AboutWindow* AboutWindowHolder::Show() {
    if (window_ == nullptr) {
        window_ = new AboutWindow();
        window_->setAttribute(Qt::WA_DeleteOnClose);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // move() takes the top-left corner, hence the subtraction.
            window_->move(screen->availableGeometry().center() - window_->rect().center());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_;
}

}  // namespace kelvra
