#pragma once
// TFix64: the device link to one Velkor 10. Loads a driver, opens the pipe pair
// of an instance, exchanges checked 64-byte command frames and moves memory
// blocks in 52-byte chunks. Every failure throws LinkError.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "link/Frame.h"
#include "link/LinkError.h"
#include "link/UsbDriver.h"

namespace velkor {

class TFix64 {
  public:
    static constexpr int MaxInstances = 10;

    // pingCommand: 4 for Velkordesk, 2 for Velkorflash.
    explicit TFix64(std::uint8_t pingCommand = command::PingDesk);
    ~TFix64();
    TFix64(const TFix64&) = delete;
    TFix64& operator=(const TFix64&) = delete;

    // Driver layer.
    bool LoadDriver();                                    // driver chosen by the environment
    bool LoadDriver(std::unique_ptr<TUsbDriver> driver);  // a given driver (tests, simulator)
    bool DriverLoaded() const { return driver_ != nullptr; }
    std::uint32_t DeviceCount();
    bool Open(std::uint32_t instance);
    void Close(std::uint32_t instance);
    bool SendBlock();
    bool ReceiveBlock();

    // Frame layer.
    void SetSlaveAddress(std::uint8_t address) { SlaveAddress = address; }
    bool Command(std::uint8_t number, std::uint8_t param1 = 0, std::uint8_t param2 = 0,
                 std::uint8_t param3 = 0, std::optional<std::uint32_t> address = std::nullopt,
                 std::span<const std::uint8_t> data = {});
    bool Ping();

    // Memory layer, Velkordesk: chunk loops over any length.
    bool ReadFlash(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length);
    bool ReadEeprom(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length);
    bool ReadEeprom(std::uint32_t address, std::uint8_t* buffer, std::uint32_t length);
    bool WriteEeprom(std::uint32_t address, const std::uint8_t* data, std::uint16_t length);
    bool WriteEeprom(std::uint32_t address, const std::uint8_t* data, std::uint32_t length);

    // Memory layer, Velkorflash: exactly one chunk of 1..52 bytes.
    bool ReadFlashChunk(std::uint32_t address, std::uint8_t* buffer, std::uint8_t length);
    bool WriteFlashChunk(std::uint32_t address, const std::uint8_t* data, std::uint8_t length);

    // Pauses between EEPROM chunks go through this, so tests can record them
    // and a window can keep painting while it waits.
    std::function<void(int milliseconds)> Pause;
    // Called while a reply is awaited, at least every WaitSliceMs, so that a
    // window keeps painting through a long wait such as a flash erase. It may
    // throw to end the exchange.
    std::function<void()> Waiting;
    static constexpr std::uint16_t WaitSliceMs = 50;

    DriverHandle ReadHandle = InvalidHandle;
    DriverHandle WriteHandle = InvalidHandle;
    std::array<DriverHandle, MaxInstances> ReadHandles;
    std::array<DriverHandle, MaxInstances> WriteHandles;
    std::uint32_t BytesRead = 0;
    std::uint16_t Timeout = 250;

    Frame RequestFrame{};
    Frame ReplyFrame{};
    std::uint8_t SlaveAddress = frame::AnySlave;

  private:
    enum class Memory { Flash, Eeprom };
    bool ReadLoop(Memory memory, std::uint32_t address, std::uint8_t* buffer, std::uint32_t length);
    bool WriteLoop(std::uint32_t address, const std::uint8_t* data, std::uint32_t length);
    void CheckReply() const;
    std::string NoReplyCause(bool sent) const;

    std::unique_ptr<TUsbDriver> driver_;
    std::uint8_t pingCommand_;
};

}  // namespace velkor
