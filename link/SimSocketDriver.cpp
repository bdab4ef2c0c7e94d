/*
 * Exchanges blocks with a simulator over a local socket, behind the same interface as the USB
 * driver. The first OpenPipe connects and later ones share that connection, which ends with the
 * last ClosePipe, when the peer is found gone, or on destruction. A Read that times out marks a
 * reply as overdue, and the next Write discards what has arrived since.
 */
#include "link/SimSocketDriver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace velkor {

namespace {
// Handles are small fixed numbers; the socket itself is never handed out.
constexpr DriverHandle ReceiveHandle = 1;
constexpr DriverHandle SendHandle = 2;
constexpr const char* Vanished = "the simulator closed the connection, as an unplugged instrument";
}  // namespace

TSimSocketDriver::TSimSocketDriver(std::string socketPath) : path_(std::move(socketPath)) {}

TSimSocketDriver::~TSimSocketDriver() { Disconnect(); }

int TSimSocketDriver::Connect() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, because the terminating null must fit.
    if (path_.empty() || path_.size() >= sizeof addr.sun_path) {
        lastFailure_ = "the simulator's socket path is empty or too long";
        return -1;
    }
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    // SOCK_SEQPACKET keeps message boundaries, so one send arrives as one receive.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    // The text is built before the close, which could change errno.
    lastFailure_ = "no simulator answers at " + path_ + " (" + std::strerror(errno) + ")";
    if (fd >= 0) ::close(fd);
    return -1;
}

std::uint32_t TSimSocketDriver::GetDeviceCount() {
    if (fd_ >= 0) return 1;
    // Counting while unconnected makes a trial connection and drops it at once, so the simulator
    // sees a short visit.
    const int probe = Connect();
    if (probe < 0) return 0;
    ::close(probe);
    return 1;
}

DriverHandle TSimSocketDriver::OpenPipe(std::uint32_t instance, PipeDirection direction) {
    if (instance != 0) return InvalidHandle;
    if (fd_ < 0) {
        fd_ = Connect();
        if (fd_ < 0) return InvalidHandle;
        lastFailure_.clear();
    }
    ++openPipes_;
    return direction == PipeDirection::Receive ? ReceiveHandle : SendHandle;
}

bool TSimSocketDriver::IsPipe(DriverHandle handle) const {
    return fd_ >= 0 && (handle == ReceiveHandle || handle == SendHandle);
}

// A pipe used after the connection went keeps the reason it went.
bool TSimSocketDriver::NotAPipe() {
    if (lastFailure_.empty()) lastFailure_ = "the pipe is not open";
    return false;
}

bool TSimSocketDriver::Write(DriverHandle handle, const std::uint8_t* block,
                             std::uint16_t timeoutMs) {
    if (!IsPipe(handle)) return NotAPipe();
    if (replyOverdue_) DropStaleReplies();
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal that would end the
    // process. MSG_DONTWAIT keeps a full queue from blocking, so that the poll below can apply the
    // time limit.
    ssize_t n = ::send(fd_, block, BlockSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // peer not reading yet
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            lastFailure_ = "the simulator took nothing within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        n = ::send(fd_, block, BlockSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (n == BlockSize) return true;
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
        lastFailure_ = Vanished;
        Disconnect();
    } else {
        lastFailure_ =
            std::string("sending failed (") + (n < 0 ? std::strerror(errno) : "cut") + ")";
    }
    return false;
}

bool TSimSocketDriver::Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
                            std::uint16_t timeoutMs) {
    if (!IsPipe(handle)) return NotAPipe();
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        // When the link waits in slices, one empty slice sets this even if the reply comes in the
        // next. The following Write then merely looks for leftovers.
        replyOverdue_ = true;
        lastFailure_.clear();  // silence: only the time ran out
        return false;
    }
    // A message longer than a block is cut; a shorter one fills what it has.
    std::uint8_t message[BlockSize];
    // MSG_TRUNC returns the full message length, so a 100-byte message gives 100 and is limited to
    // the block size below.
    const ssize_t n = ::recv(fd_, message, sizeof message, MSG_TRUNC);
    // Zero means that the peer closed the connection.
    if (n <= 0) {
        lastFailure_ = Vanished;
        Disconnect();
        return false;
    }
    const auto used = static_cast<std::size_t>(n < BlockSize ? n : BlockSize);
    std::memcpy(block, message, used);
    bytesRead = static_cast<std::uint32_t>(used);
    return true;
}

// A reply that came after its exchange timed out must not pass for the reply
// to the next request.
void TSimSocketDriver::DropStaleReplies() {
    std::uint8_t message[BlockSize];
    // Ends when the queue is empty, since MSG_DONTWAIT then gives -1.
    while (::recv(fd_, message, sizeof message, MSG_DONTWAIT) > 0) {
    }
    replyOverdue_ = false;
}

void TSimSocketDriver::ClosePipe(DriverHandle handle) {
    // After a disconnect no handle passes this test, so late closes do not disturb the count.
    if (!IsPipe(handle)) return;
    if (--openPipes_ <= 0) Disconnect();
}

// Harmless to repeat. lastFailure_ is kept on purpose for NotAPipe to report.
void TSimSocketDriver::Disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    openPipes_ = 0;
}

}  // namespace velkor
