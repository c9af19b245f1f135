#include "platform/qt_program_run.h"

#include <signal.h>
#include <unistd.h>

#include <utility>

namespace kelvra {
namespace {

// How long Start waits for the program to be running: only the time an exec takes.
constexpr int kStartWaitMs = 10000;
// How long ending a program waits for it to be gone once it was killed.
constexpr int kKilledWaitMs = 2000;

}  // namespace

QtProgramRun::QtProgramRun(std::chrono::milliseconds limit, Finished finished)
    : limit_(limit), finished_(std::move(finished)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    // A group of its own: a program that is a script leaves its children behind when only
    // it is killed, and they would keep running (and writing) after the viewer gave up.
    process_.setChildProcessModifier([] { ::setpgid(0, 0); });
    limitTimer_.setSingleShot(true);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &QtProgramRun::ReadOutput);
    connect(&process_, &QProcess::finished, this, &QtProgramRun::OnFinished);
    connect(&limitTimer_, &QTimer::timeout, this, &QtProgramRun::OnLimit);
}

QtProgramRun::~QtProgramRun() {
    process_.disconnect(this);
    limitTimer_.stop();
    if (process_.state() == QProcess::NotRunning) return;
    KillAll();
    process_.waitForFinished(kKilledWaitMs);
}

bool QtProgramRun::Start(const QString& program, const QStringList& arguments) {
    process_.start(program, arguments);
    if (!process_.waitForStarted(kStartWaitMs)) {
        process_.disconnect(this);
        if (process_.state() != QProcess::NotRunning) KillAll();
        return false;
    }
    limitTimer_.start(limit_);
    return true;
}

void QtProgramRun::ReadOutput() {
    const QByteArray bytes = process_.readAllStandardOutput();
    if (output_.size() < kOutputKept) output_ += bytes.left(kOutputKept - output_.size());
}

void QtProgramRun::OnFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    limitTimer_.stop();
    ReadOutput();
    Outcome outcome;
    outcome.Output = output_;
    if (noAnswer_) {
        outcome.Ending = Outcome::End::NoAnswer;
    } else if (exitStatus == QProcess::CrashExit) {
        outcome.Ending = Outcome::End::Crashed;
    } else {
        outcome.Ending = Outcome::End::Exited;
        outcome.ExitStatus = exitCode;
    }
    if (Finished finished = std::exchange(finished_, nullptr)) finished(outcome);
}

void QtProgramRun::OnLimit() {
    noAnswer_ = true;
    KillAll();  // reported once QProcess has seen it end
}

void QtProgramRun::KillAll() {
    const qint64 pid = process_.processId();
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process_.kill();
}

}  // namespace kelvra
