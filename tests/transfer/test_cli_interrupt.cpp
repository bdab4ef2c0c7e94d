// Ctrl-C during a long read: the tool stops at its next turn, closes the link,
// writes nothing and says so.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

// Starts velkor and interrupts it once its first status line appeared.
int InterruptedRun(const QStringList& args, const std::string& socket, QString& err) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + socket));
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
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

// Running, not a zombie waiting for whoever adopted it.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto state = line.rfind(')');
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z';
}

// A test driver that dies (a crash, a kill by ctest's time limit) takes its
// simulator with it: nothing is left to hold ctest's output pipe.
TEST(SimProcessHarness, TheSimulatorEndsWithACrashedTestDriver) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t driver = ::fork();
    if (driver == 0) {
        ::close(pipe[0]);
        test::SimProcess* sim = new test::SimProcess();  // never destroyed: the driver crashes
        const pid_t simPid = sim->Pid();
        const bool ownGroup = ::getpgid(simPid) == simPid;
        const pid_t report[2] = {simPid, ownGroup ? 1 : 0};
        (void)!::write(pipe[1], report, sizeof report);
        ::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
    ::close(pipe[1]);
    pid_t report[2] = {-1, 0};
    ASSERT_EQ(::read(pipe[0], report, sizeof report), ssize_t(sizeof report));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(driver, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(report[1], 1) << "the simulator runs in its own process group";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Running(report[0]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Running(report[0])) << "velkor-sim " << report[0] << " outlived its driver";
}

}  // namespace
}  // namespace velkor
