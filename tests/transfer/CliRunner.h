#pragma once
// Runs the velkor command-line tool as a user runs it, in a given folder and
// against a given device.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "FileSizeLimit.h"
#include "TempDir.h"

namespace velkor::test {

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// fileLimit: the size beyond which the system refuses the tool's writes, as a
// full disk does.
inline CliRun RunVelkor(const QStringList& args, const std::string& device, const TempDir& dir,
                        rlim_t fileLimit = RLIM_INFINITY) {
    QProcess process;
    if (fileLimit != RLIM_INFINITY)
        process.setChildProcessModifier([fileLimit] { LimitFileSize(fileLimit); });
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
