// The whole run of one viewer program.
#pragma once

#include "kelvra/telemetry_profile.h"

namespace kelvra {

// Runs the viewer for `profile` until its window is closed or Exit is chosen: makes the record
// store at the profile's full capacity, opens the main window centred and returns the event
// loop's exit code. A store whose memory can't be had is reported in a message box, and the
// run ends with 1. Files named on the command line (`kelvra_eps FILE...`), and a file named by
// the environment variable KELVRA_LOAD_AT_START, are opened once the window is shown, as if
// dropped onto it: sorted, each loaded in turn.
int RunViewer(int argc, char** argv, const TelemetryProfile& profile);

}  // namespace kelvra
