/*
 * Puts an emulator behind a Unix socket. Run accepts a connection, and ServeConnection passes its
 * messages to the emulator until the client leaves, stop is set or the vanishing fault falls due.
 * In that last case Unplug removes the socket, and Run calls StayUnplugged instead of accepting
 * until Listen has put the socket back. listenFd_ carries this state: -1 means unplugged.
 */
#include "sim/SimServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace velkor::sim {

namespace {

// Bounds one wait in poll or recv, and so how long an idle server can overlook the stop flag.
constexpr int PollMs = 100;

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The test is >= because the closing zero needs a byte of sun_path too.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        throw std::runtime_error("socket path is empty or too long: " + path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// A socket file left by a simulator that died can go; anything else stays.
void ClearStaleSocket(const std::string& path, const sockaddr_un& addr) {
    // lstat does not follow links, so a symbolic link at the path counts as something other than a
    // socket and is kept.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (!S_ISSOCK(st.st_mode)) throw std::runtime_error(path + " exists and is not a socket");
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // The file alone does not show whether its owner still runs; a connection that succeeds means
    // somebody is listening.
    const bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(probe);
    if (live) throw std::runtime_error(path + " is in use by another simulator");
    ::unlink(path.c_str());
}

// Taken from the steady clock, so setting the system time does not stretch or shorten the return
// delay.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TSimServer::TSimServer(std::string socketPath, TEmulator& emulator)
    : path_(std::move(socketPath)), emulator_(emulator) {
    Listen();
}

TSimServer::~TSimServer() {
    if (listenFd_ < 0) return;  // unplugged: the path is no longer ours
    ::close(listenFd_);
    ::unlink(path_.c_str());
}

void TSimServer::Listen() {
    const sockaddr_un addr = AddressOf(path_);
    ClearStaleSocket(path_, addr);
    listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::strerror(errno));
    // Masking with 0177 leaves 0600. The mask belongs to the whole process, so the old one is put
    // back right after bind, whether or not it worked.
    const mode_t old = ::umask(0177);  // the socket is the owner's alone
    const int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(listenFd_, 4) != 0) {
        // Saved before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(listenFd_);
        // After a failed return from StayUnplugged the object still exists, and -1 keeps its
        // destructor from closing the descriptor again.
        listenFd_ = -1;
        throw std::runtime_error("cannot listen on " + path_ + ": " + why);
    }
}

void TSimServer::Unplug() {
    ::close(listenFd_);
    ::unlink(path_.c_str());
    listenFd_ = -1;
    unpluggedAtMs_ = NowMs();
    if (emulator_.Log) emulator_.Log("vanished (fault): unplugged");
}

void TSimServer::StayUnplugged() {
    const auto& returnAfter = emulator_.Faults.returnAfterMs;
    // Without a return delay the instrument stays away until stop. The sleep of 100 / 4 = 25 ms
    // keeps Run from spinning.
    if (!returnAfter || NowMs() - unpluggedAtMs_ < *returnAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs / 4));
        return;
    }
    Listen();
    // Back for good: the fault has had its one unplug.
    emulator_.Faults.vanishAfter.reset();
    served_ = 0;
    if (emulator_.Log) emulator_.Log("plugged in again");
}

void TSimServer::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        if (listenFd_ < 0) {
            StayUnplugged();
            continue;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // A timeout and an interrupted wait both lead back to the stop test.
        if (::poll(&p, 1, PollMs) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (emulator_.Log) emulator_.Log("connected");
        const bool vanished = ServeConnection(fd, stop);
        // Unplugged before the host sees its connection end: whatever it
        // tries next finds no instrument.
        if (vanished) Unplug();
        ::close(fd);
        if (!vanished && emulator_.Log) emulator_.Log("disconnected");
    }
}

// Returns true when the connection ended through the vanishing fault.
bool TSimServer::ServeConnection(int fd, const std::atomic<bool>& stop) {
    // A blocking receive with a time limit: one system call per request, and
    // the stop flag is still seen within PollMs.
    const timeval limit{0, PollMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    while (!stop) {
        std::uint8_t message[256];
        // MSG_TRUNC makes recv report the real length: a 300-byte message gives n = 300, is passed
        // on as 256 bytes and is dropped by Exchange for its size.
        const ssize_t n = ::recv(fd, message, sizeof message, MSG_TRUNC);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // Zero is how a client's closing shows; other errors end the connection the same way.
        if (n <= 0) return false;
        const FaultPlan& faults = emulator_.Faults;
        // The request that trips the fault is not executed: with vanishAfter at 2, the third one
        // changes nothing.
        if (faults.vanishAfter && served_ >= *faults.vanishAfter) return true;
        ++served_;
        const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof message);
        const auto reply = emulator_.Exchange({message, size});
        if (faults.usbPacing) std::this_thread::sleep_for(std::chrono::microseconds(1000));
        if (faults.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(faults.delayMs));
        // Without MSG_NOSIGNAL, a client that left during the delay would end the simulator with
        // SIGPIPE.
        if (reply) ::send(fd, reply->data(), reply->size(), MSG_NOSIGNAL);
    }
    return false;
}

}  // namespace velkor::sim
