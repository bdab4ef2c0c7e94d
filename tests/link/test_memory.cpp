/*
 * Tests how memory transfers are cut into chunks of at most 52 bytes, and what is sent, paused for
 * and stored on the way. PatternLink answers requests with bytes computed from their address, so a
 * misplaced chunk shows in the buffer. It also records the pauses, while the fake driver keeps the
 * frames, from which Chunks rebuilds the list of lengths and addresses. Each test starts with a
 * fresh PatternLink, because these records only grow.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "link/Fix64usb.h"
#include "tests/link/FakeDriver.h"

namespace velkor {
namespace {

using test::FakeDriver;

// Memory whose byte at address a is a & 0xFF, read through the fake driver.
struct PatternLink {
    TFix64 link;
    FakeDriver* driver;
    std::vector<int> pauses;
    PatternLink() {
        auto d = std::make_unique<FakeDriver>();
        driver = d.get();
        driver->Answer = [](const Frame& req) -> std::optional<Frame> {
            Frame r = FakeDriver::ReplyTo(req);
            const std::uint32_t a = FrameAddress(req);
            // Data starts at byte 11, and 52 bytes end at 62, just before the check byte.
            for (int i = 0; i < req[frame::Param1] && i < 52; ++i) r[11 + i] = std::uint8_t(a + i);
            // ReplyTo sealed the frame before the data went in, so the check byte is computed
            // again.
            r[63] = CheckByte(r);
            return r;
        };
        link.LoadDriver(std::move(d));
        link.Open(0);
        // Captures this, so a PatternLink must stay where it was built and not be copied.
        link.Pause = [this](int ms) { pauses.push_back(ms); };
    }
    std::vector<std::pair<int, std::uint32_t>> Chunks() const {
        std::vector<std::pair<int, std::uint32_t>> out;
        for (const Frame& f : driver->Sent) out.emplace_back(f[frame::Param1], FrameAddress(f));
        return out;
    }
};

using Chunks = std::vector<std::pair<int, std::uint32_t>>;

TEST(ChunkLoop, SplitsReadsIntoChunksOf52) {
    struct Case {
        std::uint32_t address, length;
        Chunks expected;
    };
    // 53 bytes from 256 give a full chunk and one byte at 256 + 52 = 308; length 0 sends nothing
    // and still succeeds.
    const std::vector<Case> cases = {
        {256, 0, {}},
        {256, 52, {{52, 256}}},
        {256, 53, {{52, 256}, {1, 308}}},
        {256, 100, {{52, 256}, {48, 308}}},
    };
    for (const Case& c : cases) {
        PatternLink l;
        // The extra byte is a guard that must keep its 0xEE.
        std::vector<std::uint8_t> buffer(c.length + 1, 0xEE);
        EXPECT_TRUE(l.link.ReadEeprom(c.address, buffer.data(), std::uint16_t(c.length)));
        EXPECT_EQ(l.Chunks(), c.expected) << c.length;
        for (std::uint32_t i = 0; i < c.length; ++i)
            ASSERT_EQ(buffer[i], std::uint8_t(c.address + i));
        EXPECT_EQ(buffer[c.length], 0xEE) << "read past the length";
        EXPECT_EQ(l.pauses, std::vector<int>(c.expected.size(), 5));
    }
}

TEST(ChunkLoop, LongEepromBlockAndFlashRead) {
    PatternLink l;
    // 117000 is more than 16 bits can hold and makes exactly 2250 chunks of 52.
    std::vector<std::uint8_t> buffer(117000);
    EXPECT_TRUE(l.link.ReadEeprom(4140, buffer.data(), std::uint32_t(buffer.size())));
    EXPECT_EQ(l.driver->Sent.size(), 2250u);
    EXPECT_EQ(buffer.back(), std::uint8_t(4140 + 116999));

    PatternLink f;
    std::vector<std::uint8_t> flash(60);
    EXPECT_TRUE(f.link.ReadFlash(0x158600, flash.data(), 60));
    EXPECT_EQ(f.driver->Sent[0][frame::Command], command::ReadFlash);
    EXPECT_TRUE(f.pauses.empty());  // flash reads do not wait
}

TEST(ChunkLoop, WritesPauseAndZeroFillTheLastChunk) {
    PatternLink l;
    std::vector<std::uint8_t> data(53, 0xAB);
    EXPECT_TRUE(l.link.WriteEeprom(1000, data.data(), std::uint16_t(data.size())));
    EXPECT_EQ(l.Chunks(), (Chunks{{52, 1000}, {1, 1052}}));
    EXPECT_EQ(l.pauses, (std::vector<int>{10, 5, 10, 5}));
    const Frame& last = l.driver->Sent[1];
    EXPECT_EQ(last[frame::Command], command::WriteEeprom);
    EXPECT_EQ(last[11], 0xAB);
    // The chunk carries one byte, at 11; the rest up to the check byte must be zero.
    for (int i = 12; i < 63; ++i) ASSERT_EQ(last[i], 0) << i;
}

TEST(ChunkLoop, FailureStopsAndKeepsLaterBufferBytes) {
    PatternLink l;
    int calls = 0;
    // A copy of the pattern answer, kept because the next statement replaces the original.
    auto pattern = l.driver->Answer;
    l.driver->Answer = [&](const Frame& req) -> std::optional<Frame> {
        // 120 bytes need three chunks; losing the second reply must leave two frames sent, with no
        // retry and no third request.
        if (++calls == 2) return std::nullopt;
        return pattern(req);
    };
    std::vector<std::uint8_t> buffer(120, 0xEE);
    EXPECT_THROW(l.link.ReadEeprom(0, buffer.data(), std::uint16_t(120)), LinkError);
    EXPECT_EQ(buffer[51], 51);
    EXPECT_EQ(buffer[52], 0xEE);
    EXPECT_EQ(l.driver->Sent.size(), 2u);
}

TEST(FlashChunk, LengthMustBe1To52) {
    PatternLink l;
    std::uint8_t buffer[64] = {};
    for (int bad : {0, 53}) {
        try {
            l.link.ReadFlashChunk(0, buffer, std::uint8_t(bad));
            ADD_FAILURE() << bad;
        } catch (const LinkError& e) {
            EXPECT_STREQ(e.what(), "FLASH ERROR LEN");
        }
        EXPECT_THROW(l.link.WriteFlashChunk(0, buffer, std::uint8_t(bad)), LinkError);
    }
    // Bad lengths are refused before anything reaches the driver.
    EXPECT_TRUE(l.driver->Sent.empty());
    EXPECT_TRUE(l.link.ReadFlashChunk(0x100, buffer, 52));
    EXPECT_EQ(buffer[51], std::uint8_t(0x100 + 51));
    EXPECT_TRUE(l.link.WriteFlashChunk(0x200, buffer, 3));
    EXPECT_EQ(l.driver->Sent.back()[frame::Command], command::WriteFlash);
    // Three bytes fill 11 to 13. The buffer holds 3 at index 3 from the read above, so a zero at
    // 14 shows that nothing past the length was copied.
    EXPECT_EQ(l.driver->Sent.back()[14], 0);
}

}  // namespace
}  // namespace velkor
