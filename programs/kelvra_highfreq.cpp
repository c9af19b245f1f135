// The viewer of the HighFreq telemetry table.
#include "run_viewer.h"

int main(int argc, char** argv) {
    return kelvra::RunViewer(argc, argv, kelvra::HighFreqProfile());
}
