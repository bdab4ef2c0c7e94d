#include "Frame.h"

namespace velkor {

std::uint8_t CheckByte(const Frame& frame) {
    std::uint16_t reg = 0;
    for (int i = 1; i <= 62; ++i) {
        reg |= frame[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool top = reg & 0x8000;
            reg = static_cast<std::uint16_t>(reg << 1);
            if (top) reg ^= 0xA300;
        }
    }
    return static_cast<std::uint8_t>(reg >> 8);
}

std::uint32_t FrameAddress(const Frame& frame) {
    return std::uint32_t(frame[frame::Address]) | std::uint32_t(frame[frame::Address + 1]) << 8 |
           std::uint32_t(frame[frame::Address + 2]) << 16 |
           std::uint32_t(frame[frame::Address + 3]) << 24;
}

void SetFrameAddress(Frame& frame, std::uint32_t address) {
    for (int i = 0; i < 4; ++i) frame[frame::Address + i] = std::uint8_t(address >> (8 * i));
}

}  // namespace velkor
