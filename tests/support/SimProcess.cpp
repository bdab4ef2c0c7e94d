#include "tests/support/SimProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velkor::test {

namespace {

bool Accepts(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Starts the simulator in its own process group, ended with the test
// driver even when that crashes.
pid_t Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), SimProcess::ExecutablePath());
    // Built before the fork: the child of a threaded process must not allocate.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so that nothing it starts outlives it; a
        // simulator left behind would hold ctest's output pipe open for ever.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);  // the driver died before prctl
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // the same from this side, whichever runs first
    return pid;
}

// A socket file as a simulator that died leaves it: bound, nobody listening.
void LeaveStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    if (bound != 0) throw std::runtime_error("cannot leave a stale socket at " + path);
}

}  // namespace

std::string SimProcess::ExecutablePath() { return VELKOR_SIM_EXECUTABLE; }

SimProcess::SimProcess(const std::vector<std::string>& extraArgs, bool logging, Socket socket) {
    std::vector<std::string> args = {"--socket", SocketPath(), "--state", StateDir().string()};
    if (logging) args.insert(args.end(), {"--log", LogFile().string()});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (socket == Socket::LeftByADeadSimulator) LeaveStaleSocket(SocketPath());
    pid_ = Spawn(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Probing connects count as connections for the simulator; it serves
    // them one after another and sees each close at once.
    while (!std::filesystem::exists(SocketPath()) || !Accepts(SocketPath())) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("velkor-sim exited at start");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();  // the destructor does not run for a constructor that throws
            throw std::runtime_error("velkor-sim did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimProcess::~SimProcess() { Stop(); }

int SimProcess::Stop() {
    if (pid_ <= 0) return -1;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    // A simulator stuck past its SIGTERM is killed rather than waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return status;
}

int RunSimToEnd(const std::vector<std::string>& args, std::chrono::milliseconds deadline) {
    const pid_t pid = Spawn(args);
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            // SIGKILL alone: a stop signal followed by SIGCONT, as `timeout`
            // sends, can hang a program in its sanitizer's exit-time leak check.
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimProcess::Log() const {
    std::ifstream in(LogFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

DeviceEnvironment::DeviceEnvironment(const std::string& value) {
    if (const char* old = std::getenv("VELKOR_DEVICE")) {
        had_ = true;
        old_ = old;
    }
    ::setenv("VELKOR_DEVICE", value.c_str(), 1);
}

DeviceEnvironment::~DeviceEnvironment() {
    if (had_)
        ::setenv("VELKOR_DEVICE", old_.c_str(), 1);
    else
        ::unsetenv("VELKOR_DEVICE");
}

}  // namespace velkor::test
