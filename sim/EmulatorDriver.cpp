/*
 * Runs an emulator in process behind the driver interface: Write performs the whole exchange and
 * parks the reply in pending_, and Read hands it out once.
 */
#include "sim/EmulatorDriver.h"

namespace velkor::sim {

DriverHandle TEmulatorDriver::OpenPipe(std::uint32_t instance, PipeDirection direction) {
    if (instance != 0 || vanished_) return InvalidHandle;
    return direction == PipeDirection::Receive ? 1 : 2;
}

bool TEmulatorDriver::Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t) {
    pending_.reset();
    if (handle != 2 || vanished_) return false;
    const auto& vanishAfter = emulator_.Faults.vanishAfter;
    // With vanishAfter at 3, three writes are served and the fourth makes the device vanish.
    if (vanishAfter && served_ >= *vanishAfter) {
        vanished_ = true;
        return false;
    }
    ++served_;
    pending_ = emulator_.Exchange({block, 64});
    return true;
}

bool TEmulatorDriver::Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
                           std::uint16_t timeoutMs) {
    // A delay beyond the timeout fails at once, without waiting, and the reply stays pending.
    if (handle != 1 || !pending_ || emulator_.Faults.delayMs > timeoutMs) return false;
    std::copy(pending_->begin(), pending_->end(), block);
    bytesRead = 64;
    pending_.reset();
    return true;
}

}  // namespace velkor::sim
