#pragma once
// Where things live in the instrument's EEPROM and flash.

#include <cstdint>

namespace velkor::memory_map {

// EEPROM
inline constexpr std::uint32_t ConfigAddress = 0x100;
inline constexpr std::uint32_t ProjectSlotAddress = 0x1000;  // slot 0: header, then branches
inline constexpr std::uint32_t ProjectHeaderSize = 44;
inline constexpr std::uint32_t BranchTableAddress = ProjectSlotAddress + ProjectHeaderSize;
inline constexpr std::uint32_t BranchRecordSize = 78;

// Flash
inline constexpr std::uint32_t FlashBlockSize = 0x10000;
inline constexpr std::uint32_t ValvePictures = 0x080000;
inline constexpr std::uint32_t ManufacturerTableAddress = 0x158600;
inline constexpr std::uint32_t ManufacturerNamesAddress = 0x158640;
inline constexpr std::uint32_t ValveRecordsAddress = 0x158840;
inline constexpr std::uint32_t RecordAreaStart = 0x180000;
inline constexpr std::uint32_t RecordAreaEnd = 0x1D0000;  // first byte after the area
inline constexpr std::uint32_t FirmwareStaging = 0x1D0000;

}  // namespace velkor::memory_map
