// The firmware version for the About box, from the image header in flash.

#include <gtest/gtest.h>

#include <QString>
#include <cstring>

#include "device/FirmwareVersion.h"
#include "device/MemoryMap.h"
#include "sim/ScriptFlash.h"
#include "tests/device/DeviceFixture.h"

namespace velkor {
namespace {

std::vector<std::uint8_t> Header(const char* text, std::size_t length) {
    std::vector<std::uint8_t> bytes(FirmwareHeaderSize, 0xFF);
    bytes[0] = 0x9B;  // the image's block count comes first
    bytes[1] = 0x02;
    std::memcpy(bytes.data() + 2, text, length);
    return bytes;
}

TEST(FirmwareVersion, ReadFromTheImageAnUpgradeStaged) {
    test::EmulatedDevice device;
    std::optional<QString> version = QString("not read");
    const auto read = [&] {
        EXPECT_TRUE(
            device.Session.Run([&](TFix64& link) { version = ReadFirmwareVersion(link); }).Ok());
    };
    read();
    EXPECT_EQ(version, std::nullopt);  // erased flash: never upgraded
    sim::ApplyScriptToFlash({}, device.Emulator);
    read();
    EXPECT_EQ(version, QString("1.3.2"));
}

TEST(FirmwareVersion, HeadersThatNameNoVersion) {
    const struct {
        const char* Text;
        std::size_t Length;
        std::optional<QString> Version;
    } cases[] = {
        {"V10FW-2.0.1\0", 12, QString("2.0.1")},
        {"V10FW-\0", 7, std::nullopt},                        // empty version
        {"V10FX-1.0\0", 10, std::nullopt},                    // another signature
        {"V10FW-1.0\x01\0", 11, std::nullopt},                // a control character
        {"V10FW-1.0.0.0.0.0.0.0.0\0", 24, std::nullopt},      // longer than any version
        {"V10FW-12345678901234567890123", 29, std::nullopt},  // runs to the header's end
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareVersionOfHeader(Header(c.Text, c.Length)), c.Version) << c.Text;
    EXPECT_EQ(FirmwareVersionOfHeader({}), std::nullopt);
}

}  // namespace
}  // namespace velkor
