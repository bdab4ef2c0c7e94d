#include "BenchSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace velkor::bench {

namespace {
sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}
}  // namespace

EchoPeer::EchoPeer(std::string socketPath) : path_(std::move(socketPath)) {
    ::unlink(path_.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const sockaddr_un addr = AddressOf(path_);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0)
        throw std::runtime_error("echo peer cannot listen");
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

EchoPeer::~EchoPeer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::unlink(path_.c_str());
}

double BareRoundTrips(const std::string& socketPath, int n) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const sockaddr_un addr = AddressOf(socketPath);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to " + socketPath);
    std::uint8_t block[64] = {0xA5};
    const double seconds = SecondsOf([&] {
        for (int i = 0; i < n; ++i) {
            ::send(fd, block, sizeof block, MSG_NOSIGNAL);
            pollfd in{fd, POLLIN, 0};
            ::poll(&in, 1, 250);
            ::recv(fd, block, sizeof block, 0);
        }
    });
    ::close(fd);
    return seconds;
}

}  // namespace velkor::bench
