#pragma once
// Serves a TEmulator on a Unix SOCK_SEQPACKET socket, one connection at a
// time, one 64-byte message per request and per reply.

#include <atomic>
#include <string>

#include "Emulator.h"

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
    bool ServeConnection(int fd, const std::atomic<bool>& stop);

    std::string path_;
    TEmulator& emulator_;
    int listenFd_ = -1;
};

}  // namespace velkor::sim
