#include "widgets/keyboard_order.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace kelvra {

KeyboardOrder::KeyboardOrder(std::vector<QWidget*> chain, std::vector<QWidget*> options,
                             std::vector<Companion> companions, QObject* parent)
    : QObject(parent),
      chain_(std::move(chain)),
      options_(std::move(options)),
      companions_(std::move(companions)) {
    for (const Companion& companion : companions_) companion.first->installEventFilter(this);
    for (QWidget* widget : chain_) {
        widget->installEventFilter(this);
        // An editable drop-down hands the focus to its text field, which gets the keys.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            combo->lineEdit()->installEventFilter(this);
        }
    }
}

int KeyboardOrder::IndexOf(const QObject* widget) const {
    for (const QObject* at = widget; at != nullptr; at = at->parent()) {
        const auto found = std::find(chain_.begin(), chain_.end(), at);
        if (found != chain_.end()) return static_cast<int>(found - chain_.begin());
        // Only a drop-down's own text field counts as the drop-down.
        if (!qobject_cast<const QLineEdit*>(at)) break;
    }
    return -1;
}

bool KeyboardOrder::CanTakeFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

QWidget* KeyboardOrder::Next(const QWidget* from, bool forward) const {
    for (const Companion& companion : companions_) {
        if (companion.first != from) continue;
        if (!forward && CanTakeFocus(companion.second)) return companion.second;
        return Next(companion.second, forward);
    }
    const int at = IndexOf(from);
    if (at < 0) return nullptr;
    const int count = static_cast<int>(chain_.size());
    for (int step = 1; step < count; ++step) {
        const int index = ((forward ? at + step : at - step) % count + count) % count;
        if (CanTakeFocus(chain_[index])) return chain_[index];
    }
    return nullptr;
}

QWidget* KeyboardOrder::NextOption(const QWidget* from, bool forward) const {
    const auto found = std::find(options_.begin(), options_.end(), from);
    if (found == options_.end()) return nullptr;
    const auto at = found - options_.begin();
    const auto count = static_cast<decltype(at)>(options_.size());
    for (auto index = forward ? at + 1 : at - 1; index >= 0 && index < count;
         index += forward ? 1 : -1) {
        if (CanTakeFocus(options_[index])) return options_[index];
    }
    return nullptr;  // the first or last option of the shown page: stay
}

bool KeyboardOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return QObject::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward =
                key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (QWidget* next = Next(widget, forward)) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
            break;
        }
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            if (std::find(options_.begin(), options_.end(), widget) == options_.end()) break;
            const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
            if (QWidget* next = NextOption(widget, forward)) next->setFocus(Qt::TabFocusReason);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvra
