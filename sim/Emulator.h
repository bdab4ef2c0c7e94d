#pragma once
// The simulated Velkor 10: EEPROM and flash, the commands the PC programs use,
// and the faults tests inject. Transport-free: it turns one request message
// into at most one reply.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/Frame.h"
#include "sim/PersistentMemory.h"

namespace velkor::sim {

inline constexpr std::size_t EepromSize = 131072;
inline constexpr std::size_t FlashSize = 2 * 1024 * 1024;
inline constexpr std::size_t FlashBlockSize = 64 * 1024;

struct FaultPlan {
    bool noReply = false;                      // answer nothing
    bool badCheck = false;                     // reply with a wrong check byte
    bool wrongCommand = false;                 // reply with another command number
    bool wrongMaster = false;                  // reply to another master address
    int delayMs = 0;                           // wait before each reply
    std::optional<std::uint64_t> vanishAfter;  // unplugged after N exchanges
    std::optional<int> returnAfterMs;          // then plugged in again after this delay
    bool usbPacing = false;                    // about 1 ms per exchange, as full-speed USB
};

class TEmulator {
  public:
    // Memories only in RAM.
    TEmulator();
    // Memories kept in stateDir as eeprom.bin and flash.bin.
    explicit TEmulator(const std::filesystem::path& stateDir);

    std::uint8_t OwnAddress = 1;
    FaultPlan Faults;
    std::function<void(const std::string&)> Log;

    // One request message in, the reply out (none: dropped or no reply due).
    std::optional<Frame> Exchange(std::span<const std::uint8_t> request);

    PersistentMemory& Eeprom() { return *eeprom_; }
    PersistentMemory& Flash() { return *flash_; }
    void EraseFlashBlock(std::uint8_t block);
    std::uint64_t ProgramCount() const { return programCount_; }
    std::uint64_t ExchangeCount() const { return exchanges_; }

  private:
    void Say(const std::string& line) const;
    bool Execute(const Frame& request, Frame& reply);
    void RecordProgramming();

    std::optional<std::filesystem::path> stateDir_;
    std::unique_ptr<PersistentMemory> eeprom_;
    std::unique_ptr<PersistentMemory> flash_;
    std::uint64_t programCount_ = 0;
    std::uint64_t exchanges_ = 0;
};

}  // namespace velkor::sim
