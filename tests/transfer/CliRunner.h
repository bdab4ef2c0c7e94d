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
};

// fileLimit: the size beyond which the system refuses the tool's writes, as a
// full disk does. stdoutFile: where standard output goes instead of the result
// ("/dev/full").
inline CliRun RunVelkor(const QStringList& args, const std::string& device, const TempDir& dir,
                        rlim_t fileLimit = RLIM_INFINITY, const QString& stdoutFile = {}) {
    QProcess process;
    process.setChildProcessModifier([fileLimit] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a crashed test
        if (fileLimit != RLIM_INFINITY) LimitFileSize(fileLimit);
    });
    if (!stdoutFile.isEmpty()) process.setStandardOutputFile(stdoutFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString(device));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(VELKOR_CLI_EXECUTABLE, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline bool FileExists(const TempDir& dir, const char* name) {
    return QFile::exists(QString::fromStdString((dir / name).string()));
}

}  // namespace velkor::test
