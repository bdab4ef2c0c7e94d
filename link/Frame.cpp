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

// The CRC is linear, so four bytes can be taken at once: Tables[k][x] is the
// table applied k + 1 times. A byte at a time, every exchange waited on a
// chain of 61 dependent lookups, twice (request and reply).
constexpr std::array<std::array<std::uint8_t, 256>, 4> MakeCrcTables() {
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    tables[0] = MakeCrcTable();
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t x = 0; x < 256; ++x) tables[k][x] = tables[0][tables[k - 1][x]];
    return tables;
}

constexpr auto CrcTables = MakeCrcTables();

}  // namespace

std::uint8_t CheckByte(const Frame& frame) {
    const auto& [once, twice, thrice, four] = CrcTables;
    std::uint8_t crc = 0;
    int i = 1;
    for (; i + 3 <= 61; i += 4)
        crc =
            four[crc ^ frame[i]] ^ thrice[frame[i + 1]] ^ twice[frame[i + 2]] ^ once[frame[i + 3]];
    for (; i <= 61; ++i) crc = once[crc ^ frame[i]];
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
