/*
 * Drives the emulated instrument with hand-built 64-byte frames and checks the replies, the memory
 * contents and the log lines that result. Request builds a valid frame; a test that then changes a
 * byte must renew the check byte itself, or the emulator drops the frame before it looks at the
 * command. Most tests call Exchange directly and compare its optional reply with the EEPROM and
 * flash behind it. The last one puts a TFix64 link on top, through an in-process driver, so that
 * the host side and the emulator are tested together.
 */
#include <gtest/gtest.h>

#include <random>

#include "link/Fix64usb.h"
#include "sim/Emulator.h"
#include "sim/EmulatorDriver.h"
#include "tests/support/TempDir.h"

namespace velkor::sim {
namespace {

Frame Request(std::uint8_t cmd, std::uint8_t p1 = 0, std::uint32_t address = 0,
              std::uint8_t slave = 254) {
    // Zeroed first, so the bytes not set below are 0. The check byte comes last because it depends
    // on the others.
    Frame f{};
    f[0] = 0xA5;
    f[1] = 0xFF;
    f[2] = slave;
    f[3] = cmd;
    f[4] = p1;
    SetFrameAddress(f, address);
    f[63] = CheckByte(f);
    return f;
}

TEST(Emulator, ReplyLayout) {
    TEmulator emu;
    emu.OwnAddress = 3;
    emu.Eeprom().Write(256, std::vector<std::uint8_t>{1, 2, 3});
    const auto reply = emu.Exchange(Request(command::ReadEeprom, 3, 256));
    ASSERT_TRUE(reply);
    const Frame& r = *reply;
    EXPECT_EQ(r[0], 0xA5);
    EXPECT_EQ(r[1], 0xFF);
    // The request went to 254, yet the reply carries OwnAddress.
    EXPECT_EQ(r[2], 3);
    EXPECT_EQ(r[3], command::ReadEeprom);
    EXPECT_EQ(FrameAddress(r), 256u);
    EXPECT_EQ(r[11], 1);
    EXPECT_EQ(r[13], 3);
    // Three bytes were asked for, in 11 to 13; the byte after them stays 0.
    EXPECT_EQ(r[14], 0);
    EXPECT_EQ(r[63], CheckByte(r));
}

TEST(Emulator, DropsWhatARealInstrumentWouldNotAnswer) {
    std::vector<std::string> log;
    TEmulator emu;
    emu.Log = [&](const std::string& line) { log.push_back(line); };
    Frame badCheck = Request(command::PingDesk);
    // Flipped after Request computed it, so only the check byte is wrong.
    badCheck[63] ^= 1;
    const std::vector<std::uint8_t> shortMessage(10, 0xA5);
    EXPECT_FALSE(emu.Exchange(badCheck));
    EXPECT_FALSE(emu.Exchange(shortMessage));
    EXPECT_FALSE(emu.Exchange(Request(99)));  // unknown command
    // Stops here on a wrong count, since the next lines index the log in the order of the
    // exchanges.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("check byte"), std::string::npos);
    EXPECT_NE(log[1].find("10 bytes"), std::string::npos);

    // To 253 the command is carried out but not answered.
    Frame write = Request(command::WriteEeprom, 1, 5, 253);
    write[11] = 0x42;
    write[63] = CheckByte(write);
    EXPECT_FALSE(emu.Exchange(write));
    EXPECT_EQ(emu.Eeprom().Bytes()[5], 0x42);
}

TEST(Emulator, AnswersRequestsForAnyAddressFromItsOwn) {
    // Only 253 gets no answer (above); the host checks the address it sees.
    for (const std::uint8_t slave : {3, 7, 254, 0}) {
        SCOPED_TRACE(int(slave));
        TEmulator emu;
        emu.OwnAddress = 3;
        Frame write = Request(command::WriteEeprom, 1, 9, slave);
        write[11] = 0x5C;
        write[63] = CheckByte(write);
        const auto reply = emu.Exchange(write);
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[frame::Slave], 3);
        EXPECT_EQ((*reply)[63], CheckByte(*reply));
        EXPECT_EQ(emu.Eeprom().Bytes()[9], 0x5C) << "carried out whatever the address";
    }
}

TEST(Emulator, MemoryEdges) {
    TEmulator emu;
    // A read running past the end of the EEPROM gives 0xFF there; a write past
    // it changes only what lies inside.
    Frame write = Request(command::WriteEeprom, 4, EepromSize - 2);
    // Two of the four bytes fall inside the EEPROM and two beyond it. Read back, frame bytes 11
    // and 12 hold 0x11, while 13 and 14 lie past the end.
    std::fill_n(write.begin() + 11, 4, 0x11);
    write[63] = CheckByte(write);
    ASSERT_TRUE(emu.Exchange(write));
    EXPECT_EQ(emu.Eeprom().Bytes()[EepromSize - 1], 0x11);
    const auto read = emu.Exchange(Request(command::ReadEeprom, 4, EepromSize - 2));
    EXPECT_EQ((*read)[12], 0x11);
    EXPECT_EQ((*read)[13], 0xFF);
    // 0xFFFFFFF0 + 52 does not fit in 32 bits and would wrap to 0x24, so a bounds check on the
    // plain sum would pass wrongly.
    const auto far = emu.Exchange(Request(command::ReadFlash, 52, 0xFFFFFFF0u));
    EXPECT_EQ((*far)[11 + 51], 0xFF);
    // Parameter 1 above 52 never reads past the frame.
    const auto big = emu.Exchange(Request(command::ReadFlash, 255, 0));
    // Data starts at byte 11, so 52 bytes end at 62, just before the check byte. A longer copy
    // would overwrite it.
    EXPECT_EQ((*big)[63], CheckByte(*big));
}

TEST(Emulator, FlashEraseAndAndWrites) {
    TEmulator emu;
    auto writeFlash = [&](std::uint32_t a, std::uint8_t v) {
        Frame f = Request(command::WriteFlash, 1, a);
        f[11] = v;
        f[63] = CheckByte(f);
        emu.Exchange(f);
    };
    writeFlash(0x20000, 0xF0);
    writeFlash(0x20000, 0x3C);
    // A write can only clear bits: 0xF0 & 0x3C = 0x30. Only the erase below sets them again.
    EXPECT_EQ(emu.Flash().Bytes()[0x20000], 0x30);
    emu.Exchange(Request(command::EraseFlashBlock, 2));
    EXPECT_EQ(emu.Flash().Bytes()[0x20000], 0xFF);
    emu.Exchange(Request(command::EraseFlashBlock, 200));  // beyond the flash: nothing
    EXPECT_EQ(emu.ProgramCount(), 0u);
    emu.Exchange(Request(command::ProgramFirmware));
    EXPECT_EQ(emu.ProgramCount(), 1u);
}

TEST(Emulator, StateFolderPersistsAndRejectsForeignFiles) {
    test::TempDir dir;
    {
        TEmulator emu(dir.Path());
        // The block ends this emulator's life before the next one opens the same folder.
        emu.Eeprom().Write(100, std::vector<std::uint8_t>{9});
        emu.Exchange(Request(command::ProgramFirmware));
    }
    {
        TEmulator emu(dir.Path());
        EXPECT_EQ(emu.Eeprom().Bytes()[100], 9);
        EXPECT_EQ(emu.ProgramCount(), 1u);
    }
    std::filesystem::resize_file(dir / "flash.bin", 1000);
    EXPECT_THROW(TEmulator{dir.Path()}, std::runtime_error);
    EXPECT_EQ(std::filesystem::file_size(dir / "flash.bin"), 1000u);  // left as it was
}

TEST(Emulator, RandomRequestsNeverCrash) {
    TEmulator emu;
    // A fixed seed gives the same requests on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int i = 0; i < 20000; ++i) {
        // Two thirds have the full frame size, the rest 0 to 129 bytes.
        std::vector<std::uint8_t> msg(random() % 3 ? 64 : random() % 130);
        for (auto& b : msg) b = std::uint8_t(random());
        if (msg.size() == 64 && i % 2) {  // half with a valid check byte, to reach the commands
            Frame f;
            std::copy(msg.begin(), msg.end(), f.begin());
            f[2] = 254;
            f[3] = std::uint8_t(std::array{2, 4, 7, 8, 10, 21, 22, 200}[random() % 8]);
            f[63] = CheckByte(f);
            std::copy(f.begin(), f.end(), msg.begin());
        }
        emu.Exchange(msg);
    }
    // The loop checks no replies; getting here without a crash or an exception is the test.
    SUCCEED();
}

TEST(EmulatorDriver, DrivesTheLinkInProcess) {
    TEmulator emu;
    TFix64 link;
    // The driver works on emu itself, which is declared before the link and so outlives it.
    link.LoadDriver(std::make_unique<TEmulatorDriver>(emu));
    link.Pause = [](int) {};
    ASSERT_TRUE(link.Open(0));
    EXPECT_EQ(link.DeviceCount(), 1u);
    // 200 bytes exceed the 52 a frame carries, so the link has to split both transfers.
    std::vector<std::uint8_t> data(200, 0x5A), back(200);
    link.WriteEeprom(0, data.data(), std::uint16_t(200));
    link.ReadEeprom(0, back.data(), std::uint16_t(200));
    EXPECT_EQ(back, data);
    // Counted from the exchanges already made, so the very next one, the ping, finds the
    // instrument gone.
    emu.Faults.vanishAfter = emu.ExchangeCount();
    EXPECT_THROW(link.Ping(), LinkError);
    EXPECT_EQ(link.DeviceCount(), 0u);
}

}  // namespace
}  // namespace velkor::sim
