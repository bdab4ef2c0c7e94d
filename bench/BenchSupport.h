#pragma once
// Shared pieces of the benchmark programs: timing, and the bare socket round
// trip that link overhead is measured against.

#include <chrono>
#include <string>

namespace velkor::bench {

template <typename F>
double SecondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A forked peer that echoes every 64-byte message on a SOCK_SEQPACKET socket.
class EchoPeer {
  public:
    explicit EchoPeer(std::string socketPath);
    ~EchoPeer();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    int pid_ = -1;
};

// Seconds for n bare 64-byte send/receive round trips to a peer at path,
// waiting for each reply with poll() as the link does.
double BareRoundTrips(const std::string& socketPath, int n);

}  // namespace velkor::bench
