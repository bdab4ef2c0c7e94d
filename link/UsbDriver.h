#pragma once
// The seam between TFix64 and whatever moves 64-byte blocks to an instrument:
// the real USB device through libusb, or the simulator's socket.

#include <cstdint>
#include <memory>
#include <string>

namespace velkor {

using DriverHandle = std::intptr_t;
inline constexpr DriverHandle InvalidHandle = -1;  // all bits set

enum class PipeDirection { Send = 0, Receive = 1 };

inline constexpr int BlockSize = 64;

class TUsbDriver {
  public:
    virtual ~TUsbDriver() = default;
    virtual std::uint32_t GetDeviceCount() = 0;
    virtual DriverHandle OpenPipe(std::uint32_t instance, PipeDirection direction) = 0;
    // Both move exactly one 64-byte block within timeoutMs and report success.
    virtual bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) = 0;
    virtual bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
                      std::uint16_t timeoutMs) = 0;
    virtual void ClosePipe(DriverHandle handle) = 0;
    // Why the last OpenPipe, Write or Read failed, in a few English words;
    // empty when it only ran out of time.
    virtual std::string LastFailure() const { return {}; }
};

// Chooses the driver from VELKOR_DEVICE: unset or "usb" gives libusb,
// "sim:<socket path>" the simulator. Returns null when the driver cannot start.
std::unique_ptr<TUsbDriver> MakeDriverFromEnvironment();

}  // namespace velkor
