// Ctrl-C during a long read: the tool stops at its next turn, closes the link,
// writes nothing and says so.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>

#include "SimProcess.h"
#include "TempDir.h"

namespace velkor {
namespace {

// Starts velkor and interrupts it once its first line of output appeared.
int InterruptedRun(const QStringList& args, const std::string& socket, QString& err) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + socket));
    process.setProcessEnvironment(env);
    process.start(VELKOR_CLI_EXECUTABLE, args);
    process.waitForReadyRead(20000);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    process.waitForFinished(20000);
    err = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(VelkorCli, InterruptDuringAValveReadWritesNoCache) {
    test::SimProcess sim({"--apply-script", "bundled", "--usb-pacing"});
    test::TempDir cache;
    QString err;
    const int code = InterruptedRun(
        {"valves", "--read", "--cache", QString::fromStdString(cache.Path().string())},
        sim.SocketPath(), err);
    EXPECT_EQ(code, 130);
    EXPECT_TRUE(err.contains("stopped")) << err.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(cache.Path()));
    // The link was closed cleanly: the instrument answers the next command.
    QProcess ping;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + sim.SocketPath()));
    ping.setProcessEnvironment(env);
    ping.start(VELKOR_CLI_EXECUTABLE, {"ping"});
    ping.waitForFinished(20000);
    EXPECT_EQ(ping.exitCode(), 0);
}

}  // namespace
}  // namespace velkor
