#include "link/Frame.h"

namespace velkor {

namespace {

// The register walk over bytes 1..62 equals a CRC-8 (polynomial 0xA3, MSB
// first, no initial value, no final XOR) over bytes 1..61, XORed with byte 62.
// A table makes it cheap enough to run on every exchange.
constexpr std::array<std::uint8_t, 256> MakeCrcTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0xA3 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto CrcTable = MakeCrcTable();

}  // namespace

std::uint8_t CheckByte(const Frame& frame) {
    std::uint8_t crc = 0;
    for (int i = 1; i <= 61; ++i) crc = CrcTable[crc ^ frame[i]];
    return crc ^ frame[62];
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
