// A program run with QProcess beside the window: its output read as it comes and dropped but
// for its start, a timer for its time limit, and its own process group, so that ending it also
// ends whatever it started.
#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <chrono>

#include "platform/program_run.h"

namespace kelvra {

class QtProgramRun : public QObject, public ProgramRun {
    Q_OBJECT
  public:
    QtProgramRun(std::chrono::milliseconds limit, Finished finished);
    ~QtProgramRun() override;

    // Starts `program` and waits only until it runs (or can't); false when it can't.
    bool Start(const QString& program, const QStringList& arguments);

  private:
    void ReadOutput();
    void OnFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void OnLimit();
    void KillAll();

    std::chrono::milliseconds limit_;
    Finished finished_;
    QProcess process_;
    QTimer limitTimer_;
    QByteArray output_;
    bool noAnswer_ = false;
};

}  // namespace kelvra
