/*
 * Tests the check byte of a frame and the rules of one exchange between link and instrument. The
 * check byte tests work on bare frames. The exchange tests put a FakeDriver under a TFix64: a call
 * on the link reaches Write, where the fake prepares its answer, and then Read, which hands it
 * over. A test scripts the fake first, then calls the link and looks at the result, the error text
 * or the recorded frames. The link owns the fake, so a test may use its pointer only while the
 * link lives.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "link/Fix64usb.h"
#include "tests/link/FakeDriver.h"

namespace velkor {
namespace {

using test::FakeDriver;

struct LinkWithFake {
    TFix64 link;
    FakeDriver* driver;
    explicit LinkWithFake(std::uint8_t ping = command::PingDesk) : link(ping) {
        auto d = std::make_unique<FakeDriver>();
        // Taken before the move, which leaves d null; the fake itself stays at the same address
        // inside the link.
        driver = d.get();
        link.LoadDriver(std::move(d));
        link.Open(0);
        // 254 accepts a reply from any slave, so the fake's default address 1 passes.
        link.SetSlaveAddress(254);
        link.Pause = [](int) {};
    }
};

// An empty text means that no LinkError was thrown; exceptions of other kinds pass through to the
// test.
std::string FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const LinkError& e) {
        return e.what();
    }
    return "";
}

TEST(CheckByte, WorkedExamples) {
    struct Case {
        std::uint8_t command, param1;
        std::uint32_t address;
        std::uint8_t expected;
    };
    for (const Case& c : {Case{4, 0, 0, 0x56}, Case{2, 0, 0, 0x23}, Case{7, 52, 256, 0x80}}) {
        Frame f{};
        f[0] = 0xA5;
        f[1] = 0xFF;
        f[2] = 0xFE;
        f[3] = c.command;
        f[4] = c.param1;
        SetFrameAddress(f, c.address);
        EXPECT_EQ(CheckByte(f), c.expected) << "command " << int(c.command);
    }
}

TEST(CheckByte, AnySingleBitFlipInBytes1To62Changes) {
    Frame f{};
    f[3] = 21;
    f[20] = 0x5A;
    const std::uint8_t good = CheckByte(f);
    for (int byte = 1; byte <= 62; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            Frame g = f;
            g[byte] ^= std::uint8_t(1 << bit);
            ASSERT_NE(CheckByte(g), good) << byte << ":" << bit;
        }
    Frame ends = f;
    ends[0] ^= 0xFF;
    ends[63] ^= 0xFF;
    EXPECT_EQ(CheckByte(ends), good);  // start byte and check byte are not covered
}

TEST(Command, PingSendsTheProgramsCommandWithItsCheckByte) {
    // The expected bytes are those of the first two worked examples, whose slave byte 0xFE is the
    // 254 set by LinkWithFake.
    for (auto [ping, check] : {std::pair{command::PingDesk, 0x56}, {command::PingFlash, 0x23}}) {
        LinkWithFake l(ping);
        EXPECT_TRUE(l.link.Ping());
        ASSERT_EQ(l.driver->Sent.size(), 1u);
        EXPECT_EQ(l.driver->Sent[0][3], ping);
        EXPECT_EQ(l.driver->Sent[0][63], check);
    }
}

TEST(Command, ReplyChecksInOrder) {
    struct Case {
        const char* name;
        std::uint8_t slaveSent;
        std::function<void(Frame&)> spoil;
        std::string expected;
    };
    // The second row spoils two fields and expects the command text, which fixes that the command
    // is checked before the master address.
    const std::vector<Case> cases = {
        {"good", 254, [](Frame&) {}, ""},
        {"command and master wrong", 254, [](Frame& r) { r[3] ^= 1, r[1] = 0x01; },
         "Error command number"},
        {"master wrong", 254, [](Frame& r) { r[1] = 0x01; }, "Error master adr"},
        {"slave 7 to 254", 254, [](Frame& r) { r[2] = 7; }, ""},
        {"slave 7 to 5", 5, [](Frame& r) { r[2] = 7; }, "Error slave adr"},
        {"start byte not A5", 254, [](Frame& r) { r[0] = 0x00; }, ""},
        {"flipped data bit", 254, [](Frame& r) { r[40] ^= 0x10; }, "Error CRC"},
    };
    for (const Case& c : cases) {
        LinkWithFake l;
        l.link.SetSlaveAddress(c.slaveSent);
        l.driver->Answer = [&](const Frame& req) -> std::optional<Frame> {
            // A request to 254 is answered by slave 1, another one by the slave it names, so the
            // address is right until spoil changes it.
            Frame r = FakeDriver::ReplyTo(req, req[2] == 254 ? 1 : req[2]);
            c.spoil(r);
            // Sealed again after the spoiling, so that only the named field is wrong; the CRC row
            // keeps the old check byte, which no longer fits.
            if (c.expected != "Error CRC") r[63] = CheckByte(r);
            return r;
        };
        EXPECT_EQ(FailureOf([&] { l.link.Ping(); }), c.expected) << c.name;
    }
}

TEST(Command, NoReplyAndNoDriver) {
    LinkWithFake l;
    l.driver->Answer = [](const Frame&) { return std::nullopt; };
    EXPECT_EQ(FailureOf([&] { l.link.Ping(); }), "Device not reply");

    TFix64 unloaded;  // no driver: nothing is called, it reads as no instrument
    EXPECT_FALSE(unloaded.Open(0));
    EXPECT_EQ(unloaded.DeviceCount(), 0u);
    EXPECT_EQ(FailureOf([&] { unloaded.Ping(); }), "Device not reply");
    unloaded.Close(0);
}

TEST(Command, NoReplyAddressReturnsAtOnceAndKeepsTheReply) {
    LinkWithFake l;
    l.link.ReplyFrame.fill(0x77);
    l.link.SetSlaveAddress(253);
    // With no answer scripted, waiting for a reply would fail, so a true Ping shows that the link
    // did not wait.
    l.driver->Answer = [](const Frame&) { return std::nullopt; };
    EXPECT_TRUE(l.link.Ping());
    EXPECT_EQ(l.link.ReplyFrame[10], 0x77);
    EXPECT_EQ(l.driver->Sent.size(), 1u);
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

// The register walk as the instrument describes it, bit by bit.
std::uint8_t RegisterWalk(const Frame& f) {
    std::uint16_t reg = 0;
    for (int i = 1; i <= 62; ++i) {
        // OR is enough here: eight shifts have emptied the low byte, and 0xA300 leaves it at zero.
        reg |= f[i];
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? std::uint16_t((reg << 1) ^ 0xA300) : std::uint16_t(reg << 1);
    }
    return std::uint8_t(reg >> 8);
}

TEST(CheckByte, MatchesTheRegisterWalkOnRandomFrames) {
    std::uint32_t seed = 12345;
    for (int n = 0; n < 2000; ++n) {
        Frame f;
        // The fixed seed gives the same frames in each run; the higher bits are taken because the
        // low bits of such a generator repeat quickly.
        for (auto& b : f) b = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        ASSERT_EQ(CheckByte(f), RegisterWalk(f));
    }
}

// A long wait (a flash erase) is cut into short reads with the host's turn in
// between; without a host the driver gets the whole time limit at once.
TEST(Command, LongWaitGivesTheHostItsTurnAndTakesTheLateReply) {
    struct Case {
        const char* name;
        bool host;
        int missed;
        bool replied;
        int turns;
    };
    // The fake finds nothing on reads one to five and replies on the sixth, so the host gets five
    // turns, one after each empty read. A turns value of -1 leaves the number unchecked.
    for (const Case c :
         {Case{"host, reply after five slices", true, 5, true, 5},
          Case{"host, no reply within the limit", true, std::numeric_limits<int>::max(), false, -1},
          Case{"no host, one read", false, 0, true, 0}}) {
        SCOPED_TRACE(c.name);
        auto driver = std::make_unique<FakeDriver>();
        FakeDriver& fake = *driver;
        fake.MissedReads = c.missed;
        TFix64 link;
        ASSERT_TRUE(link.LoadDriver(std::move(driver)));
        ASSERT_TRUE(link.Open(0));
        link.Timeout = 400;
        int turns = 0;
        if (c.host) link.Waiting = [&turns] { ++turns; };
        EXPECT_EQ(link.SendBlock() && link.ReceiveBlock(), c.replied);
        if (c.turns >= 0) {
            EXPECT_EQ(turns, c.turns);
        }
        for (const std::uint16_t limit : fake.ReadLimits)
            EXPECT_LE(limit, c.host ? TFix64::WaitSliceMs : link.Timeout);
    }
}

TEST(Command, HostThatThrowsWhileWaitingEndsTheExchange) {
    auto driver = std::make_unique<FakeDriver>();
    // The reply would come on the fourth read, but the host throws at its first turn, so the
    // exchange must end before that.
    driver->MissedReads = 3;
    TFix64 link;
    ASSERT_TRUE(link.LoadDriver(std::move(driver)));
    ASSERT_TRUE(link.Open(0));
    link.Timeout = 2400;
    link.Waiting = [] { throw std::runtime_error("stop"); };
    EXPECT_THROW(link.Ping(), std::runtime_error);
}

}  // namespace
}  // namespace velkor
