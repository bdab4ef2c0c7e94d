// Ctrl-C during a long read: the tool stops at its next turn, closes the link,
// writes nothing and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

extern char** environ;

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

// A velkor run held after its save: standard output is a pipe the test has
// filled, so the tool waits in the write of its result line until the test
// drains the pipe. Nothing else it does before goes to standard output.
class HeldRun {
  public:
    HeldRun(const std::vector<std::string>& args, const std::string& device,
            const test::TempDir& dir)
        : errFile_((dir / "err.txt").string()) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        read_ = fds[0];
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (::write(fds[1], filler.data(), filler.size()) > 0) filled_ += filler.size();
        ::fcntl(fds[1], F_SETFL, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
        std::vector<std::string> words{VELKOR_CLI_EXECUTABLE};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"VELKOR_DEVICE=" + device};
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("VELKOR_DEVICE=")) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~HeldRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (read_ >= 0) ::close(read_);
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    pid_t Pid() const { return pid_; }
    bool Ended() {
        if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    // Reads the pipe to its end, then waits for the exit; -1 past the deadline.
    int Finish(std::string& out, std::string& err) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string all;
        std::array<char, 4096> buffer{};
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{read_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t got = ::read(read_, buffer.data(), buffer.size());
            if (got <= 0) break;
            all.append(buffer.data(), std::size_t(got));
        }
        out = all.size() > filled_ ? all.substr(filled_) : std::string();
        while (!Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream errors(errFile_);
        err.assign(std::istreambuf_iterator<char>(errors), {});
        return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

  private:
    std::string errFile_;
    int read_ = -1;
    std::size_t filled_ = 0;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Ctrl-C once the file is saved: the run goes on to the end, says the file
// was written and ends with success; the file is the new one.
TEST(VelkorCli, InterruptAfterTheSaveFinishesAndReportsSuccess) {
    test::SimProcess sim({"--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"records", "pull", "saved.r780"},
          std::vector<std::string>{"project", "pull", "saved.proj"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        test::TempDir dir;
        const auto file = dir / args[2];
        std::ofstream(file) << "old";
        HeldRun run(args, device, dir);
        ASSERT_GT(run.Pid(), 0);
        // The save has committed once the file is no longer the old one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (FileText(file) == "old" && !run.Ended() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(FileText(file), "old") << "the save did not commit within 20 s";
        ASSERT_FALSE(run.Ended()) << "the run did not wait for its result line";
        ::kill(run.Pid(), SIGINT);
        std::string out, err;
        EXPECT_EQ(run.Finish(out, err), 0) << err;
        EXPECT_NE(out.find(args[2] + " written"), std::string::npos) << out;
        EXPECT_EQ(err.find("stopped"), std::string::npos) << err;
    }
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
