#pragma once
// Layout of the 64-byte command frame shared by requests and replies.

#include <array>
#include <cstdint>

namespace velkor {

using Frame = std::array<std::uint8_t, 64>;

namespace frame {
inline constexpr std::uint8_t StartByte = 0xA5;
inline constexpr std::uint8_t MasterPc = 0xFF;
inline constexpr std::uint8_t AnySlave = 254;
inline constexpr std::uint8_t NoReplySlave = 253;
inline constexpr int Start = 0;
inline constexpr int Master = 1;
inline constexpr int Slave = 2;
inline constexpr int Command = 3;
inline constexpr int Param1 = 4;
inline constexpr int Param2 = 5;
inline constexpr int Param3 = 6;
inline constexpr int Address = 7;
inline constexpr int Data = 11;
inline constexpr int Check = 63;
inline constexpr int MaxData = 52;
}  // namespace frame

namespace command {
inline constexpr std::uint8_t PingFlash = 2;
inline constexpr std::uint8_t PingDesk = 4;
inline constexpr std::uint8_t ReadEeprom = 7;
inline constexpr std::uint8_t WriteEeprom = 8;
inline constexpr std::uint8_t EraseFlashBlock = 10;
inline constexpr std::uint8_t ReadFlash = 21;
inline constexpr std::uint8_t WriteFlash = 22;
inline constexpr std::uint8_t ProgramFirmware = 200;
}  // namespace command

// Check byte over bytes 1..62: CRC-8, polynomial 0xA3, MSB first, no initial
// value and no final XOR.
std::uint8_t CheckByte(const Frame& frame);

std::uint32_t FrameAddress(const Frame& frame);
void SetFrameAddress(Frame& frame, std::uint32_t address);

}  // namespace velkor
