// A program as the fake desktop runs it: it does what its script says from the event loop,
// soon after it was started, or never ends by itself and is reported as giving no answer once
// its time limit has passed, as a real one is killed then.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/program_run.h"

namespace kelvra::test {

class FakeProgramRun : public QObject, public ProgramRun {
    Q_OBJECT
  public:
    struct Script {
        enum class Ending { Exit, Crash, Hang };
        Ending How = Ending::Exit;
        int ExitStatus = 0;
        QByteArray Output;  // all it prints; the run reports its start as a real one does
        // Runs with the program's arguments just before it ends (not when it hangs): to write
        // the files it makes.
        std::function<void(const QStringList& arguments)> Work;
    };

    // `endedEarly` counts the runs ended by their owner before they finished.
    FakeProgramRun(const Script& script, const QStringList& arguments,
                   std::chrono::milliseconds limit, Finished finished, int& endedEarly);
    ~FakeProgramRun() override;

  private:
    void End();

    Script script_;
    QStringList arguments_;
    Finished finished_;
    int& endedEarly_;
    QTimer timer_;
    bool ended_ = false;
};

}  // namespace kelvra::test
