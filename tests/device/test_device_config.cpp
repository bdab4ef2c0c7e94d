/*
 * Checks how the instrument's configuration block is read and written through a session, together
 * with the text codec whose language it shares. Each test puts a patterned block into the emulated
 * EEPROM, runs the transfer, then compares the block, the codec or the EEPROM. A successful read
 * limits the project fields and hands the stored language to the codec; a write takes the language
 * from the codec.
 */
#include <gtest/gtest.h>

#include "device/DeviceConfig.h"
#include "device/MemoryMap.h"
#include "tests/device/DeviceFixture.h"

namespace velkor {
namespace {

// Each byte starts as 0x30 plus its offset, so a shifted or lost byte shows up; the three setters
// then overwrite their own fields.
std::array<std::uint8_t, DeviceConfig::Size> PatternBlock(std::uint16_t language,
                                                          std::uint16_t index,
                                                          std::uint16_t count) {
    std::array<std::uint8_t, DeviceConfig::Size> block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::uint8_t(0x30 + i);
    DeviceConfig c;
    c.Bytes = block;
    c.SetDeviceLanguage(language);
    c.SetProjectIndex(index);
    c.SetProjectCount(count);
    return c.Bytes;
}

// An erased block (0xFFFF, never written) holds no project.
TEST(DeviceConfig, ReadLimitsProjectsAndSwitchesTheTextLanguage) {
    struct Case {
        std::uint16_t index, count, wantCount;
    };
    // Any count from 1 to 65534 becomes 1, while 0 and the erased value 65535 become 0; the index
    // ends as 0 in every case, even from 7.
    for (const Case& c :
         {Case{0, 0, 0}, Case{0, 1, 1}, Case{2, 3, 1}, Case{7, 65534, 1}, Case{7, 65535, 0}}) {
        SCOPED_TRACE(c.count);
        test::EmulatedDevice device;
        device.Emulator.Eeprom().Write(memory_map::ConfigAddress,
                                       PatternBlock(9, c.index, c.count));
        DeviceConfig config;
        const auto result =
            device.Session.Run([&](TFix64& link) { ReadDeviceConfig(link, config, device.Codec); });
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(config.ProjectIndex(), 0);
        EXPECT_EQ(config.ProjectCount(), c.wantCount);
        EXPECT_EQ(device.Codec.DeviceLanguage, 9);
    }
}

TEST(DeviceConfig, WriteKeepsUninterpretedBytesAndSendsTheCurrentLanguage) {
    test::EmulatedDevice device;
    const auto original = PatternBlock(2, 0, 1);
    device.Emulator.Eeprom().Write(memory_map::ConfigAddress, original);
    DeviceConfig config;
    device.Session.Run([&](TFix64& link) {
        ReadDeviceConfig(link, config, device.Codec);
        // The block was read with language 2, so finding 11 afterwards proves that the write asks
        // the codec and not the block.
        device.Codec.DeviceLanguage = 11;  // the interface language changed meanwhile
        WriteDeviceConfig(link, config, device.Codec);
    });
    std::array<std::uint8_t, DeviceConfig::Size> stored{};
    device.Emulator.Eeprom().Read(memory_map::ConfigAddress, stored);
    // Only bytes 48 and 49, the language with its low byte first, may differ: 11 is stored as
    // 0x0B, 0x00. Index 0 and count 1 are already within the limits, so reading leaves them alone.
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 48, original.begin()));
    EXPECT_TRUE(std::equal(stored.begin() + 50, stored.end(), original.begin() + 50));
    EXPECT_EQ(stored[48] | stored[49] << 8, 11);
}

TEST(DeviceConfig, FailedReadKeepsWhatCameBeforeTheFailure) {
    // The first chunk holds bytes 0..51 and with them the language field.
    struct Case {
        std::uint64_t chunksServed;
        std::uint8_t firstByte;
        std::uint16_t language;
    };
    // With one chunk served, byte 0 is the pattern's 0x30 and language 4 arrives; with none, the
    // 0xEE filler and the codec's 7 remain.
    for (const Case& c : {Case{1, 0x30, 4}, Case{0, 0xEE, 7}}) {
        SCOPED_TRACE(c.chunksServed);
        test::EmulatedDevice device;
        device.Emulator.Eeprom().Write(memory_map::ConfigAddress, PatternBlock(4, 3, 5));
        device.Emulator.Faults.vanishAfter = c.chunksServed;
        device.Codec.DeviceLanguage = 7;  // from the interface language
        DeviceConfig config;
        // The filler marks bytes that no chunk reached; byte 99 would be 0x93 had it been read.
        config.Bytes.fill(0xEE);
        const auto result =
            device.Session.Run([&](TFix64& link) { ReadDeviceConfig(link, config, device.Codec); });
        EXPECT_TRUE(result.Failed());
        EXPECT_EQ(config.Bytes[0], c.firstByte);
        EXPECT_EQ(config.Bytes[99], 0xEE);
        // The index is 3 if it was read and 0xEEEE if not, so 0 could only come from limiting.
        EXPECT_NE(config.ProjectIndex(), 0) << "not limited after a failed read";
        EXPECT_EQ(device.Codec.DeviceLanguage, c.language);
        // With no chunk served the field would still hold 0xEEEE; expecting 7 means the codec's
        // language is put into the block even when the read fails.
        EXPECT_EQ(config.DeviceLanguage(), c.language);
    }
}

}  // namespace
}  // namespace velkor
