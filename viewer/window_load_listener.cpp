/*
 * Passes each event of a load straight on to its handler in handlers_ and returns when that is
 * done; a handler left unset is skipped.
 */
#include "window_load_listener.h"

namespace kelvra {

void WindowLoadListener::OnLoadStarted() {
    if (handlers_.Started) handlers_.Started();
}

void WindowLoadListener::OnRowRead(std::int64_t rowNumber, std::string_view rowText,
                                   std::string_view dayText) {
    if (handlers_.RowRead) handlers_.RowRead(rowNumber, rowText, dayText);
}

void WindowLoadListener::OnLoadFinished(const LoadSummary& summary) {
    if (handlers_.Finished) handlers_.Finished(summary);
}

}  // namespace kelvra
