/*
 * Turns raw timings into verdict lines and supplies the baselines that link measurements are
 * compared with. FramesOf runs work over a link whose driver is tapped and returns the frames
 * written. BareExchanges then replays such frames on a socket from ConnectTo, with no link code in
 * between, so the difference in time is the link's own cost. HoldStill comes before child
 * processes, which inherit its core, while a TCpuClock comes after them, since it looks for
 * children only once.
 */
#include "bench/BenchSupport.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace velkor::bench {

namespace {

// The address starts zeroed and the last byte is never copied over, so sun_path always ends in a
// null.
sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}

void PrintResult(std::string_view measure, double value, std::string_view unit,
                 const std::string& goal, const char* verdict) {
    std::printf("result\t%.*s\t%.4g\t%.*s\t%s\t%s\n", int(measure.size()), measure.data(), value,
                int(unit.size()), unit.data(), goal.c_str(), verdict);
    // A benchmark may end in abort(), which need not flush stdout, so each result is pushed out at
    // once.
    std::fflush(stdout);
}

// Limits are strict as written: 20 misses "< 20" but meets "<= 20". A NaN fails all four
// comparisons and so counts as missed.
bool Meets(double value, std::string_view op, double limit) {
    if (op == "<") return value < limit;
    if (op == "<=") return value <= limit;
    if (op == ">=") return value >= limit;
    if (op == ">") return value > limit;
    throw std::invalid_argument("unknown goal operator");
}

}  // namespace

void Result(std::string_view measure, double value, std::string_view unit, std::string_view op,
            double limit) {
    char goal[64];
    std::snprintf(goal, sizeof goal, "%.*s %g", int(op.size()), op.data(), limit);
    // The verdict uses the unrounded value: 20.001 against "<= 20" prints as 20 and is still
    // missed.
    PrintResult(measure, value, unit, goal, Meets(value, op, limit) ? "ok" : "missed");
}

void Result(std::string_view measure, double value, std::string_view unit) {
    PrintResult(measure, value, unit, "-", "-");
}

// Sorts its own copy, so the caller's order stays. Values must not be empty. An even count
// averages the middle two: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Quartiles are taken by index without interpolation: for 1 to 8 they are values[6] = 7 and
// values[2] = 3, so the spread is 100 * 4 / 4.5, about 89 percent. Needs at least one value and a
// median other than zero.
double SpreadPercent(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return 100 * (values[3 * n / 4] - values[n / 4]) / Median(values);
}

void HoldStill() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ::sched_setaffinity(0, sizeof one, &one);
    ::setpriority(PRIO_PROCESS, 0, -20);  // fails quietly without the right
}

// Finds direct children by comparing the parent field of each /proc entry with this process. One
// started later is not counted.
TCpuClock::TCpuClock() {
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold blanks and brackets.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state, parent;
        if (rest >> state >> parent && parent == self)
            children_.push_back(std::stoi(entry.path().filename().string()));
    }
}

double TCpuClock::Seconds() const {
    timespec own{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    double seconds = double(own.tv_sec) + double(own.tv_nsec) * 1e-9;
    for (const int child : children_) {
        std::ifstream schedstat("/proc/" + std::to_string(child) + "/schedstat");
        // The first schedstat field is time on the CPU in nanoseconds. A child whose file can't be
        // read adds nothing.
        double onCpuNs = 0;
        if (schedstat >> onCpuNs) seconds += onCpuNs * 1e-9;
    }
    return seconds;
}

// Copies the block before forwarding it, so a write that fails is on the tape too. The block must
// hold at least one whole Frame.
bool TTapDriver::Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) {
    if (tape) {
        Frame copy;
        std::memcpy(copy.data(), block, copy.size());
        tape->push_back(copy);
    }
    return inner_.Write(handle, block, timeoutMs);
}

std::vector<Frame> FramesOf(const std::string& socketPath,
                            const std::function<void(TFix64&)>& work) {
    TSimSocketDriver socket(socketPath);
    auto tap = std::make_unique<TTapDriver>(socket);
    std::vector<Frame> frames;
    // The tape is attached before the link takes ownership of the tap. The socket and frames are
    // declared ahead of the link, so they outlive the driver that refers to them.
    tap->tape = &frames;
    TFix64 link;
    link.LoadDriver(std::move(tap));
    if (!link.Open(0)) throw std::runtime_error("no simulator at " + socketPath);
    link.Timeout = 3000;
    work(link);
    link.Close(0);
    return frames;
}

// The caller owns the returned descriptor and closes it.
int ConnectTo(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = AddressOf(socketPath);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to " + socketPath);
    }
    return fd;
}

double BareExchanges(int socket, const std::vector<Frame>& frames) {
    std::uint8_t reply[64];
    bool answered = true;
    const double seconds = SecondsOf([&] {
        for (const Frame& frame : frames) {
            ::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL);
            pollfd in{socket, POLLIN, 0};
            // recv runs only once poll reports the socket ready, so a silent peer costs 3 seconds
            // per frame rather than blocking forever. A miss is remembered and thrown after the
            // loop, outside the timed part.
            answered &= ::poll(&in, 1, 3000) == 1 && ::recv(socket, reply, sizeof reply, 0) > 0;
        }
    });
    if (!answered) throw std::runtime_error("a bare exchange got no reply");
    return seconds;
}

EchoPeer::EchoPeer(std::string socketPath) : path_(std::move(socketPath)) {
    ::unlink(path_.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const sockaddr_un addr = AddressOf(path_);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0)
        throw std::runtime_error("echo peer cannot listen");
    // The socket already listens before the fork, so a client can connect as soon as the
    // constructor returns. The child never leaves its loop: it serves one connection until that
    // closes, then accepts the next.
    pid_ = ::fork();
    if (pid_ == 0) {
        for (;;) {
            const int fd = ::accept(listener, nullptr, nullptr);
            std::uint8_t block[64];
            ssize_t n;
            while ((n = ::recv(fd, block, sizeof block, 0)) > 0) ::send(fd, block, size_t(n), 0);
            ::close(fd);
        }
    }
    ::close(listener);
}

// The peer has no exit of its own, so a signal ends it, and waiting reaps it before its socket
// path is removed.
EchoPeer::~EchoPeer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::unlink(path_.c_str());
}

}  // namespace velkor::bench
