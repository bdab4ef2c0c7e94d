/*
 * Runs one external program until it ends or a limit stops it, while keeping the host responsive.
 * RunHelper starts the child in its own process group, then loops in waits of up to 100 ms: it
 * collects output, checks size, time and the stop request, and reports progress. After a
 * successful start each way out kills the group if its id is known, so processes left in it do not
 * linger.
 */
#include "spreadsheet/HelperProcess.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <csignal>

#include "operation/OperationHost.h"

namespace velkor {

namespace {

constexpr qint64 MaxErrorBytes = 64 * 1024;

// Ends the program and everything it started.
void EndGroup(QProcess& process, qint64 pid) {
    // A negative pid addresses the whole group. If that fails, at least the program itself is
    // killed.
    if (pid <= 0 || ::kill(-pid_t(pid), SIGKILL) != 0) process.kill();
    process.waitForFinished(5000);
}

}  // namespace

THelperResult RunHelper(const THelperRun& run, TOperationHost& host) {
    THelperResult result;
    QProcess process;
    const qint64 memory = run.MemoryLimitBytes;
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, so it keeps to system calls and values captured
    // beforehand.
    process.setChildProcessModifier([memory, parent] {
        // A helper never outlives the program waiting for it, crashed or not.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. If it was already gone, the
        // child has a new parent by now and quits here.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (memory > 0) {
            const rlimit space{rlim_t(memory), rlim_t(memory)};
            ::setrlimit(RLIMIT_AS, &space);
        }
    });
    process.start(run.Program, run.Arguments);
    if (!process.waitForStarted(30000)) {
        result.Errors = process.errorString();
        return result;
    }
    // Fetched now because QProcess no longer gives the id once the program has ended, and the last
    // kill needs it.
    const qint64 pid = process.processId();
    QElapsedTimer clock;
    clock.start();
    qint64 shownSecond = -1;
    const auto collect = [&] {
        result.Output += process.readAllStandardOutput();
        const QByteArray errors = process.readAllStandardError();
        // Stderr is read even when it is no longer kept, so it cannot pile up in QProcess. The
        // last piece added may pass the cap.
        if (result.Errors.size() < MaxErrorBytes) result.Errors += QString::fromLocal8Bit(errors);
    };
    for (;;) {
        const bool finished = process.waitForFinished(100);
        // Comes before the test for the end, so the program's final output is not lost.
        collect();
        if (finished || process.state() == QProcess::NotRunning) break;
        if (result.Output.size() > run.MaxOutputBytes) {
            EndGroup(process, pid);
            result.End = HelperEnd::TooMuchOutput;
            return result;
        }
        if (clock.elapsed() > run.TimeLimitMs) {
            EndGroup(process, pid);
            result.End = HelperEnd::TimedOut;
            return result;
        }
        host.ProcessEvents();
        if (host.StopRequested()) {
            EndGroup(process, pid);
            result.End = HelperEnd::Stopped;
            return result;
        }
        if (const qint64 second = clock.elapsed() / 1000;
            !run.ProgressLabel.isEmpty() && second != shownSecond) {
            shownSecond = second;
            host.ShowStatus(QStringLiteral("%1: %2 s").arg(run.ProgressLabel).arg(second),
                            StatusKind::Progress);
            // The share of the time limit used up, held at 99: 30 s of 60 s shows as 50.
            host.ShowProgress(int(std::min<qint64>(99, clock.elapsed() * 100 / run.TimeLimitMs)));
        }
    }
    // Whatever the launcher left behind in its group goes with it.
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
    result.End =
        process.exitStatus() == QProcess::NormalExit ? HelperEnd::Exited : HelperEnd::Crashed;
    result.ExitCode = process.exitCode();
    return result;
}

}  // namespace velkor
