// The link against a real velkor-sim process over its socket.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <set>

#include "link/Fix64usb.h"
#include "tests/support/SimProcess.h"

namespace velkor {
namespace {

using test::DeviceEnvironment;
using test::SimProcess;

// Needs its DeviceEnvironment in place first, since LoadDriver is called here without a driver.
// The results of LoadDriver and Open are ignored on purpose of use: a session can also be built
// with no instrument, and then count is 0.
struct Session {
    TFix64 link;
    std::uint32_t count = 0;
    explicit Session(std::uint8_t ping = command::PingDesk) : link(ping) {
        link.LoadDriver();
        link.Open(0);
        count = link.DeviceCount();
        link.SetSlaveAddress(254);
        // Shorter than the 400 of the --delay case below, so that reply comes too late and reads
        // as none.
        link.Timeout = 250;
        link.Pause = [](int) {};
    }
    // Locals die in reverse order, so a session declared after its simulator closes the link while
    // the simulator still runs.
    ~Session() { link.Close(0); }
};

std::string FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const LinkError& e) {
        return e.what();
    }
    return "";
}

// Bytes step by 7 modulo 256 and repeat only after 256 of them. Neighbouring chunks of 52 differ
// by 364 - 256 = 108 at each position, so swapped or repeated chunks show up in a comparison.
std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 7 + seed);
    return v;
}

TEST(LinkEndToEnd, PingAndEepromRoundTrip) {
    SimProcess sim;
    DeviceEnvironment env("sim:" + sim.SocketPath());
    Session s;
    EXPECT_EQ(s.count, 1u);
    EXPECT_TRUE(s.link.Ping());
    // 3000 bytes are 57 full chunks of 52 and a last one of 36, so the round trip covers a partial
    // chunk too.
    const auto data = Pattern(3000, 3);
    EXPECT_TRUE(s.link.WriteEeprom(4096, data.data(), std::uint16_t(data.size())));
    std::vector<std::uint8_t> back(data.size());
    EXPECT_TRUE(s.link.ReadEeprom(4096, back.data(), std::uint32_t(back.size())));
    EXPECT_EQ(back, data);
}

TEST(LinkEndToEnd, FlashIsNorAndSurvivesARestart) {
    SimProcess sim;
    DeviceEnvironment env("sim:" + sim.SocketPath());
    const std::uint32_t base = 0x10000;  // block 1
    {
        Session s(command::PingFlash);
        // The erase gets a longer limit than ordinary exchanges; the short one is put back right
        // after it.
        s.link.Timeout = 2400;
        s.link.Command(command::EraseFlashBlock, 1);
        s.link.Timeout = 250;
        // 2080 is 40 * 52, so the loop below takes whole chunks and never reads past the data.
        const auto first = Pattern(2080, 1), second = Pattern(2080, 90);
        // The second pass writes over the first with no erase between them. Programming NOR flash
        // can only clear bits, so each byte ends as the AND of both: at index 2, 15 & 104 gives 8.
        for (int pass = 0; pass < 2; ++pass) {
            const auto& data = pass ? second : first;
            for (std::uint32_t off = 0; off < data.size(); off += 52)
                s.link.WriteFlashChunk(base + off, data.data() + off, 52);
        }
        std::vector<std::uint8_t> back(first.size());
        EXPECT_TRUE(s.link.ReadFlash(base, back.data(), std::uint16_t(back.size())));
        for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], first[i] & second[i]) << i;
    }
    // The state folder keeps it: a new simulator on the same state reads the same.
    const auto state = sim.StateDir();
    // The session's scope has ended by now, so the link is closed before the simulator stops, and
    // the file is read only after that.
    ASSERT_EQ(sim.Stop() & 0xFF, 0);
    EXPECT_FALSE(std::filesystem::exists(sim.SocketPath())) << "socket left behind";
    std::uint8_t flashByte = 0;
    {
        std::ifstream in(state / "flash.bin", std::ios::binary);
        in.seekg(base);
        // Offsets in the file equal flash addresses. A missing or short file makes get() return
        // EOF, which turns into 0xFF and fails against the expected 1 & 90 = 0.
        flashByte = std::uint8_t(in.get());
    }
    EXPECT_EQ(flashByte, Pattern(1, 1)[0] & Pattern(1, 90)[0]);
}

TEST(LinkEndToEnd, FaultModesGiveTheirTexts) {
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--no-reply"}, "Device not reply"},
        {{"--bad-check"}, "Error CRC"},
        {{"--wrong-command"}, "Error command number"},
        {{"--wrong-master"}, "Error master adr"},
        {{"--delay", "400"}, "Device not reply"},
        {{"--address", "9"}, ""},  // 254 accepts any slave address
    };
    for (const Case& c : cases) {
        // Fault modes are start options, so each case needs a process of its own.
        SimProcess sim(c.options);
        DeviceEnvironment env("sim:" + sim.SocketPath());
        Session s;
        // A faulty instrument is still counted; the fault shows only in the exchange.
        EXPECT_EQ(s.count, 1u);
        EXPECT_EQ(FailureOf([&] { s.link.Ping(); }), c.expected) << c.options[0];
    }
}

TEST(LinkEndToEnd, ReplyFromAnotherSlaveAddress) {
    // The simulator answers from its own address whatever the request asked.
    SimProcess sim({"--address", "9"});
    DeviceEnvironment env("sim:" + sim.SocketPath());
    Session s;
    s.link.SetSlaveAddress(5);
    EXPECT_EQ(FailureOf([&] { s.link.Ping(); }), "Error slave adr");
    // The same session goes on after the address error, so a refused reply does not end the
    // connection.
    s.link.SetSlaveAddress(9);
    EXPECT_TRUE(s.link.Ping());
}

TEST(LinkEndToEnd, VanishingMidTransfer) {
    SimProcess sim({"--vanish-after", "5"});
    DeviceEnvironment env("sim:" + sim.SocketPath());
    Session s;
    // The filler 0xEE differs from the 0xFF of erased memory, which tells bytes that were read
    // from bytes left alone. Five chunks fill 0 to 259, and 260 keeps the filler.
    std::vector<std::uint8_t> buffer(52 * 10, 0xEE);
    EXPECT_EQ(FailureOf([&] { s.link.ReadEeprom(0, buffer.data(), std::uint16_t(buffer.size())); }),
              "Device not reply");
    EXPECT_EQ(buffer[52 * 5 - 1], 0xFF);  // five chunks arrived (erased EEPROM)
    EXPECT_EQ(buffer[52 * 5], 0xEE);
    // Later exchanges of the same session fail at once, as after an unplug.
    EXPECT_EQ(FailureOf([&] { s.link.Ping(); }), "Device not reply");
}

TEST(LinkEndToEnd, NoSimulatorMeansNoInstrument) {
    test::TempDir dir;
    DeviceEnvironment env("sim:" + (dir / "nobody.sock").string());
    Session s;
    EXPECT_EQ(s.count, 0u);
    EXPECT_FALSE(s.link.Open(0));
    EXPECT_EQ(FailureOf([&] { s.link.Ping(); }), "Device not reply");

    // Replaces the setting for the rest of the test with a kind of device that LoadDriver does not
    // know, so loading itself fails.
    DeviceEnvironment unknown("bluetooth");
    TFix64 link;
    EXPECT_FALSE(link.LoadDriver());
    EXPECT_EQ(link.DeviceCount(), 0u);
}

}  // namespace
}  // namespace velkor

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <random>
#include <thread>

namespace velkor {
namespace {

// A peer that answers every request with random bytes of random length.
TEST(LinkEndToEnd, GarbageRepliesEndInALinkText) {
    test::TempDir dir;
    const std::string path = (dir / "garbage.sock").string();
    // SOCK_SEQPACKET keeps message boundaries, so each send below arrives as one message of its
    // own odd length.
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying one byte less than the field holds leaves the zero from the initialiser as the
    // terminator.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the thread does, so the session can connect even if accept has not
    // been reached yet.
    ASSERT_EQ(::listen(listener, 1), 0);
    constexpr int Rounds = 300;
    std::thread peer([listener] {
        std::mt19937 random(7);
        const int fd = ::accept(listener, nullptr, nullptr);
        std::uint8_t in[64], out[200];
        // Ends after Rounds requests, or earlier when recv returns 0 for a closed connection or a
        // negative value for an error.
        for (int i = 0; i<Rounds&& ::recv(fd, in, sizeof in, 0)> 0; ++i) {
            // The length runs from 1 to 199, within out, and covers messages shorter and longer
            // than a 64-byte frame.
            const int n = 1 + int(random() % 199);
            for (int k = 0; k < n; ++k) out[k] = std::uint8_t(random());
            if (i % 3 == 0) std::copy(in, in + 4, out);  // sometimes a plausible header
            ::send(fd, out, std::size_t(n), 0);
        }
        ::close(fd);
    });
    {
        DeviceEnvironment env("sim:" + path);
        Session s;
        // The empty text is allowed because random bytes can happen to form a valid reply.
        const std::set<std::string> texts = {"Device not reply", "Error command number",
                                             "Error master adr", "Error slave adr",
                                             "Error CRC",        ""};
        for (int i = 0; i < Rounds; ++i) {
            const std::string failure = FailureOf([&] { s.link.Ping(); });
            ASSERT_TRUE(texts.count(failure)) << failure;
        }
    }
    // Joined after the session's scope, whose closing of the link ends a recv that is still
    // waiting.
    peer.join();
    ::close(listener);
}

}  // namespace
}  // namespace velkor
