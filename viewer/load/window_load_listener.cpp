/*
 * Passes each loader event, arguments unchanged, straight to its handler, which runs before the
 * loader goes on.
 */
#include "load/window_load_listener.h"

namespace kelvra {

void WindowLoadListener::OnLoadStarted() {
    // Calling an empty std::function throws std::bad_function_call, so each handler is tested
    // first.
    if (handlers_.Started) handlers_.Started();
}

void WindowLoadListener::OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                                   std::string_view dayText) {
    if (handlers_.RowRead) handlers_.RowRead(rowNumber, rowText, dayText);
}

void WindowLoadListener::OnRowFate(std::int64_t rowNumber, RowFate fate, int slot) {
    if (handlers_.Fate) handlers_.Fate(rowNumber, fate, slot);
}

void WindowLoadListener::OnLoadFinished(const LoadSummary& summary) {
    if (handlers_.Finished) handlers_.Finished(summary);
}

}  // namespace kelvra
