#pragma once
// Driver for the instrument simulator: one SOCK_SEQPACKET connection to a Unix
// socket, each message one 64-byte block. Both pipes of instance 0 share it.

#include <string>

#include "link/UsbDriver.h"

namespace velkor {

class TSimSocketDriver : public TUsbDriver {
  public:
    explicit TSimSocketDriver(std::string socketPath);
    ~TSimSocketDriver() override;

    std::uint32_t GetDeviceCount() override;
    DriverHandle OpenPipe(std::uint32_t instance, PipeDirection direction) override;
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override;
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override;
    void ClosePipe(DriverHandle handle) override;
    std::string LastFailure() const override { return lastFailure_; }

    // The connected socket (-1 while closed): benchmarks send bare frames on
    // it to measure what the link adds.
    int Socket() const { return fd_; }

  private:
    int Connect();
    bool IsPipe(DriverHandle handle) const;
    bool NotAPipe();
    void Disconnect();
    void DropStaleReplies();

    std::string path_;
    int fd_ = -1;
    int openPipes_ = 0;
    bool replyOverdue_ = false;  // a reply may still arrive late
    std::string lastFailure_;
};

}  // namespace velkor
