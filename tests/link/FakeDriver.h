#pragma once
// A driver that records what the link sends and answers from a script.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "link/Frame.h"
#include "link/UsbDriver.h"

namespace velkor::test {

class FakeDriver : public TUsbDriver {
  public:
    // Answers each request; none means no reply.
    std::function<std::optional<Frame>(const Frame& request)> Answer;
    std::vector<Frame> Sent;
    std::uint32_t Count = 1;
    // Reads that find nothing before each reply, as a slow instrument; the
    // time limit of every read is kept.
    int MissedReads = 0;
    std::vector<std::uint16_t> ReadLimits;

    // A correct reply to a request from a slave with the given address.
    static Frame ReplyTo(const Frame& request, std::uint8_t slave = 1) {
        Frame reply{};
        reply[frame::Start] = frame::StartByte;
        reply[frame::Master] = request[frame::Master];
        reply[frame::Slave] = slave;
        reply[frame::Command] = request[frame::Command];
        reply[frame::Check] = CheckByte(reply);
        return reply;
    }

    std::uint32_t GetDeviceCount() override { return Count; }
    DriverHandle OpenPipe(std::uint32_t, PipeDirection d) override {
        return d == PipeDirection::Receive ? 10 : 11;
    }
    bool Write(DriverHandle, const std::uint8_t* block, std::uint16_t) override {
        Frame f;
        std::copy(block, block + 64, f.begin());
        Sent.push_back(f);
        pending_ = Answer ? Answer(f) : ReplyTo(f);
        return true;
    }
    bool Read(DriverHandle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override {
        ReadLimits.push_back(timeoutMs);
        if (!pending_ || missed_++ < MissedReads) return false;
        missed_ = 0;
        std::copy(pending_->begin(), pending_->end(), block);
        bytesRead = 64;
        pending_.reset();
        return true;
    }
    void ClosePipe(DriverHandle) override {}

  private:
    std::optional<Frame> pending_;
    int missed_ = 0;
};

}  // namespace velkor::test
