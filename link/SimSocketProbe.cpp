/*
 * Sorts a path into the three states with one stat and one connect that is closed at once; the
 * connect's errno tells a live listener from a dead socket file.
 */
#include "link/SimSocketProbe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velkor {

SimSocketState ProbeSimSocket(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return SimSocketState::Absent;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its closing zero must both fit, which also bounds the copy below.
    if (path.size() >= sizeof addr.sun_path) return SimSocketState::Absent;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a simulator busy with a session and a full queue must
    // not hold the caller.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return SimSocketState::Absent;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // A full queue answers EAGAIN, so somebody still listens.
    if (result == 0 || error == EAGAIN || error == EINPROGRESS) return SimSocketState::Listening;
    return error == ECONNREFUSED ? SimSocketState::Stale : SimSocketState::Absent;
}

}  // namespace velkor
