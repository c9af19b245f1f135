/*
 * Plays a scripted program run with a single-shot timer whose timeout builds the outcome and
 * reports it once.
 */
#include "fake_program_run.h"

namespace kelvra::test {

FakeProgramRun::FakeProgramRun(const Script& script, const QStringList& arguments,
                               std::chrono::milliseconds limit, Finished finished, int& endedEarly)
    : script_(script),
      arguments_(arguments),
      finished_(std::move(finished)),
      endedEarly_(endedEarly) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FakeProgramRun::End);
    // Even a zero timeout waits for the event loop, so the callback can't run before the owner
    // holds the new object.
    timer_.start(script_.How == Script::Ending::Hang ? limit : std::chrono::milliseconds(0));
}

FakeProgramRun::~FakeProgramRun() {
    if (!ended_) ++endedEarly_;
}

void FakeProgramRun::End() {
    // Set before the callback, which may destroy this run; the destructor must not count that as
    // an early end.
    ended_ = true;
    Outcome outcome;
    outcome.Output = script_.Output.left(kOutputKept);
    switch (script_.How) {
        case Script::Ending::Exit:
            if (script_.Work) script_.Work(arguments_);
            outcome.Ending = Outcome::End::Exited;
            outcome.ExitStatus = script_.ExitStatus;
            break;
        case Script::Ending::Crash:
            if (script_.Work) script_.Work(arguments_);
            outcome.Ending = Outcome::End::Crashed;
            break;
        case Script::Ending::Hang:
            outcome.Ending = Outcome::End::NoAnswer;
            break;
    }
    // The callback is moved to a local so that it outlives this object if it deletes the run.
    // Touch no member after the call.
    if (Finished finished = std::exchange(finished_, nullptr)) finished(outcome);
}

}  // namespace kelvra::test
