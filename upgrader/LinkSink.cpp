/*
 * Passes script blocks to the instrument's flash as link commands, addressing any slave for writes
 * and reads.
 */
#include "upgrader/LinkSink.h"

#include <QScopeGuard>

namespace velkor::upgrade {

void TLinkSink::WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) {
    link_.SetSlaveAddress(frame::AnySlave);
    // The length travels as one byte, which the block limit of 52 fits.
    link_.WriteFlashChunk(address, data.data(), static_cast<std::uint8_t>(data.size()));
}

void TLinkSink::ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) {
    link_.SetSlaveAddress(frame::AnySlave);
    link_.ReadFlashChunk(address, out.data(), static_cast<std::uint8_t>(out.size()));
}

void TLinkSink::Erase(std::uint8_t number) {
    // An erase takes the instrument far longer than a block transfer.
    const auto restore = qScopeGuard([this, saved = link_.Timeout] { link_.Timeout = saved; });
    // Changed only once the guard holds the old value, which comes back even if Command throws.
    link_.Timeout = EraseTimeoutMs;
    link_.Command(command::EraseFlashBlock, number, 0, 0, 0u);
}

}  // namespace velkor::upgrade
