#pragma once
// Serves a TEmulator on a Unix SOCK_SEQPACKET socket, one connection at a
// time, one 64-byte message per request and per reply.

#include <atomic>
#include <cstdint>
#include <string>

#include "sim/Emulator.h"

namespace velkor::sim {

class TSimServer {
  public:
    // Binds the socket with mode 0600. Throws std::runtime_error when the
    // path is taken by a live simulator or by something that is not a socket.
    TSimServer(std::string socketPath, TEmulator& emulator);
    ~TSimServer();  // closes and removes the socket
    TSimServer(const TSimServer&) = delete;
    TSimServer& operator=(const TSimServer&) = delete;

    // Serves until stop becomes true (checked at least every 100 ms).
    void Run(const std::atomic<bool>& stop);

  private:
    void Listen();
    // The vanishing fault: the socket goes, as an unplugged instrument.
    void Unplug();
    // Waits unplugged; plugs in again once the fault's return delay is over.
    void StayUnplugged();
    bool ServeConnection(int fd, const std::atomic<bool>& stop);

    std::string path_;
    TEmulator& emulator_;
    int listenFd_ = -1;
    std::uint64_t served_ = 0;  // requests since start or since plugged in again
    std::int64_t unpluggedAtMs_ = 0;
};

}  // namespace velkor::sim
