#pragma once
// Runs the velkor command-line tool as a user runs it, in a given folder and
// against a given device.

#include <sys/prctl.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <string>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace velkor::test {

struct CliRun {
    int exitCode = -1;
    QString out, err;
    bool ended = true;  // false: killed at the deadline
};

// Runs program in dir with env, standard input empty. It never outlives the
// test, crashed or not, and is killed past deadlineMs. fileLimit: the size
// beyond which the system refuses the program's writes, as a full disk does.
// stdoutFile: where standard output goes instead of the result ("/dev/full").
inline CliRun RunProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env, const QString& dir,
                         int deadlineMs = 120000, rlim_t fileLimit = RLIM_INFINITY,
                         const QString& stdoutFile = {}) {
    QProcess process;
    process.setChildProcessModifier([fileLimit] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (fileLimit != RLIM_INFINITY) LimitFileSize(fileLimit);
    });
    if (!stdoutFile.isEmpty()) process.setStandardOutputFile(stdoutFile);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    const bool ended = process.waitForFinished(deadlineMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()), ended};
}

inline CliRun RunVelkor(const QStringList& args, const std::string& device, const TempDir& dir,
                        rlim_t fileLimit = RLIM_INFINITY, const QString& stdoutFile = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString(device));
    return RunProgram(VELKOR_CLI_EXECUTABLE, args, env, QString::fromStdString(dir.Path().string()),
                      120000, fileLimit, stdoutFile);
}

inline bool FileExists(const TempDir& dir, const char* name) {
    return QFile::exists(QString::fromStdString((dir / name).string()));
}

}  // namespace velkor::test
