#pragma once
// Runs a velkor-sim process on a socket in a temporary folder for end-to-end
// tests, and points VELKOR_DEVICE at it while it lives.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace velkor::test {

class SimProcess {
  public:
    enum class Socket { New, LeftByADeadSimulator };
    // extraArgs: fault options and the like. Waits until the socket accepts.
    // Without logging (benchmarks) the simulator writes no line per exchange.
    explicit SimProcess(const std::vector<std::string>& extraArgs = {}, bool logging = true,
                        Socket socket = Socket::New);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    std::string SocketPath() const { return (dir_ / "sim.sock").string(); }
    std::filesystem::path StateDir() const { return dir_ / "state"; }
    std::filesystem::path LogFile() const { return dir_ / "sim.log"; }
    std::string Log() const;
    // Stops the process group (SIGTERM, SIGKILL after 10 s) and waits for
    // it; returns its exit status.
    int Stop();
    // The simulator's process id, which is also its process group's; -1 once stopped.
    pid_t Pid() const { return pid_; }

    static std::string ExecutablePath();

  private:
    TempDir dir_;
    pid_t pid_ = -1;
};

// Runs velkor-sim with args (no program name) until it ends; -1 when it
// was killed at the deadline or ended by a signal, else its exit status.
int RunSimToEnd(const std::vector<std::string>& args, std::chrono::milliseconds deadline);

// Sets VELKOR_DEVICE for the scope and restores it after.
class DeviceEnvironment {
  public:
    explicit DeviceEnvironment(const std::string& value);
    ~DeviceEnvironment();

  private:
    std::string old_;
    bool had_ = false;
};

}  // namespace velkor::test
