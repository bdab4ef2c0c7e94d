#pragma once
// The instrument's 100-byte configuration block at EEPROM address 256. The
// program keeps one copy for the whole run; every command that touches
// projects reads it first. Only the language and the two project fields are
// interpreted; all other bytes go back to the instrument as they were read.

#include <array>
#include <cstdint>

namespace velkor {

class TFix64;
class TDeviceTextCodec;

class DeviceConfig {
  public:
    static constexpr std::size_t Size = 100;
    static constexpr std::size_t LanguageOffset = 48;
    static constexpr std::size_t ProjectIndexOffset = 50;
    static constexpr std::size_t ProjectCountOffset = 52;

    std::array<std::uint8_t, Size> Bytes{};

    std::uint16_t DeviceLanguage() const { return Get(LanguageOffset); }
    std::uint16_t ProjectIndex() const { return Get(ProjectIndexOffset); }
    std::uint16_t ProjectCount() const { return Get(ProjectCountOffset); }
    void SetDeviceLanguage(std::uint16_t value) { Set(LanguageOffset, value); }
    void SetProjectIndex(std::uint16_t value) { Set(ProjectIndexOffset, value); }
    void SetProjectCount(std::uint16_t value) { Set(ProjectCountOffset, value); }

  private:
    std::uint16_t Get(std::size_t offset) const {
        return std::uint16_t(Bytes[offset] | (Bytes[offset + 1] << 8));
    }
    void Set(std::size_t offset, std::uint16_t value) {
        Bytes[offset] = std::uint8_t(value & 0xFF);
        Bytes[offset + 1] = std::uint8_t(value >> 8);
    }
};
static_assert(sizeof(DeviceConfig) == DeviceConfig::Size);

// The program treats the instrument as holding at most one project, in slot 0.
void LimitProjectCount(DeviceConfig& config);

// Reads the block into config, then limits the project count. The block's
// language becomes the language of the text conversion. A read that fails
// part-way leaves the chunks received so far in config (the language too, when
// its chunk arrived) and throws.
void ReadDeviceConfig(TFix64& link, DeviceConfig& config, TDeviceTextCodec& codec);

// Writes the block with the language the text conversion uses right now.
void WriteDeviceConfig(TFix64& link, DeviceConfig& config, const TDeviceTextCodec& codec);

}  // namespace velkor
