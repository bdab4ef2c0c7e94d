#pragma once
// A driver that talks to an in-process TEmulator, for fast tests of the
// layers above the link. Faults of the emulator apply as over the socket.

#include "link/UsbDriver.h"
#include "sim/Emulator.h"

namespace velkor::sim {

class TEmulatorDriver : public TUsbDriver {
  public:
    explicit TEmulatorDriver(TEmulator& emulator) : emulator_(emulator) {}

    std::uint32_t GetDeviceCount() override { return vanished_ ? 0 : 1; }
    DriverHandle OpenPipe(std::uint32_t instance, PipeDirection direction) override;
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override;
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override;
    void ClosePipe(DriverHandle) override {}

  private:
    TEmulator& emulator_;
    std::optional<Frame> pending_;
    std::uint64_t served_ = 0;
    bool vanished_ = false;
};

}  // namespace velkor::sim
