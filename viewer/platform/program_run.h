// A program that the viewer started to run beside its window (ViewerPlatform::StartProgram),
// and how it ended.
#pragma once

#include <QByteArray>
#include <functional>

namespace kelvra {

class ProgramRun {
  public:
    struct Outcome {
        enum class End {
            Exited,    // ended by itself, with ExitStatus
            Crashed,   // ended by a signal
            NoAnswer,  // still running at the time limit, and killed then
        };
        End Ending = End::Exited;
        int ExitStatus = 0;
        // The start of what it wrote to its standard output and error, at most kOutputKept
        // bytes; the rest was read and dropped.
        QByteArray Output;
    };
    // Called once, from the event loop, when the program has ended. The run must not be
    // destroyed from within it.
    using Finished = std::function<void(const Outcome&)>;

    static constexpr qsizetype kOutputKept = 4096;

    // Ends the program when it is still running (with everything it started), and its outcome
    // is never reported.
    virtual ~ProgramRun() = default;
};

}  // namespace kelvra
