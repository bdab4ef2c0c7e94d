#include <gtest/gtest.h>

#include "tests/device/DeviceFixture.h"
#include "tests/support/SimProcess.h"

namespace velkor {
namespace {

using test::EmulatedDevice;
using test::RecordingStatus;

TEST(TestConnection, WorkingInstrumentShowsSendingThenConnected) {
    EmulatedDevice device;
    EXPECT_TRUE(TestConnection(device.Session).Ok());
    EXPECT_EQ(device.Status.Texts,
              QStringList({"", "Sending...", "Device is connected to USB interface"}));
    EXPECT_FALSE(device.Session.Busy());
}

// End to end over the simulator socket, as the user sees it.
TEST(TestConnection, FailuresOverTheSimulatorLink) {
    struct Case {
        const char* name;
        bool simulator;
        std::vector<std::string> faults;
        bool ok;
        QString status;  // shown, or the failure's text with "!"
        QString cause;   // what the failure's cause says
    };
    const Case cases[] = {
        {"working", true, {}, true, "Device is connected to USB interface", ""},
        {"absent",
         false,
         {},
         false,
         "Device is not connected!",
         "Device not reply: the instrument could not be opened: no simulator answers at"},
        {"silent",
         true,
         {"--no-reply"},
         false,
         "Device is not responding!",
         "Device not reply: nothing came back within 250 ms"},
        {"garbled",
         true,
         {"--bad-check"},
         false,
         "Device is not responding!",
         "Error CRC: the reply's check byte is 0x"},
        {"vanishing",
         true,
         {"--vanish-after", "0"},
         false,
         "Device is not responding!",
         "Device not reply: the simulator closed the connection, as an unplugged instrument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::SimProcess> sim;
        test::TempDir nowhere;
        if (c.simulator) sim = std::make_unique<test::SimProcess>(c.faults);
        const test::DeviceEnvironment env(
            "sim:" + (sim ? sim->SocketPath() : (nowhere / "none.sock").string()));
        RecordingStatus status;
        TDeviceSession session(status);
        const TResult<TConnectionTest> test = TestConnection(session);
        EXPECT_EQ(test.Ok(), c.ok);
        EXPECT_EQ(test.Failed(), !c.cause.isEmpty());
        if (test.Ok()) {
            EXPECT_EQ(status.Last(), c.status);
        }
        // The session shows no failure of its own: the one above it says so.
        EXPECT_FALSE(status.Kinds.contains(StatusKind::Failure));
        if (test.Failed()) {
            const TFailure& failure = test.Failure();
            EXPECT_EQ(failure.Code, c.simulator ? DeviceFailureCode::NotResponding
                                                : DeviceFailureCode::NotConnected);
            // The status shown is the failure's text.
            EXPECT_EQ(QString::fromLatin1(failure.Text) + "!", c.status);
            // A vanished instrument may be seen at the send or at the receive.
            QString cause = failure.Detail;
            EXPECT_TRUE(cause.remove("the request could not be sent: ").startsWith(c.cause))
                << failure.Detail.toStdString();
        }
        if (c.faults.size() == 2) continue;  // a vanished instrument stays away
        // The link was closed: a second test starts from scratch alike.
        const TResult<TConnectionTest> again = TestConnection(session);
        EXPECT_EQ(again.Ok(), c.ok);
        if (again.Failed()) {
            EXPECT_EQ(QString::fromLatin1(again.Failure().Text) + "!", c.status);
        }
    }
}

TEST(DeviceSession, SecondSessionIsRefusedWhileOneRuns) {
    EmulatedDevice device;
    TResult<> inner = TDone{};
    int innerRuns = 0;
    bool closed = false;
    const TResult<> outer = device.Session.Run([&](TFix64& link) {
        EXPECT_TRUE(device.Session.Busy());
        inner = device.Session.Run([&](TFix64&) { ++innerRuns; }, [&] { closed = true; });
        link.Ping();  // the first session's link still works
    });
    EXPECT_TRUE(outer.Ok());
    ASSERT_TRUE(inner.Failed());
    EXPECT_EQ(inner.Failure().Code, DeviceFailureCode::Busy);
    EXPECT_EQ(innerRuns, 0);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(device.Session.Busy());
    EXPECT_TRUE(TestConnection(device.Session).Ok());
}

TEST(DeviceSession, AnyExceptionBecomesTheFailureAndClosingStepsStillRun) {
    EmulatedDevice device;
    bool closed = false;
    const TResult<> result = device.Session.Run(
        [](TFix64&) { throw std::runtime_error("anything"); }, [&] { closed = true; });
    ASSERT_TRUE(result.Failed());
    EXPECT_TRUE(closed);
    EXPECT_EQ(result.Failure().Code, DeviceFailureCode::NotResponding);
    EXPECT_STREQ(result.Failure().Text, "Device is not responding");
    EXPECT_EQ(result.Failure().Detail, "anything");
    EXPECT_FALSE(device.Status.Kinds.contains(StatusKind::Failure));
    EXPECT_TRUE(TestConnection(device.Session).Ok());
}

TEST(DeviceSession, StopRequestedByTheHostEndsTheWorkWithoutAFailureStatus) {
    EmulatedDevice device;
    bool closed = false;
    // Asked while the host processes its events, or from within the work: the
    // work ends at the next event round or at the pause after the chunk.
    for (const bool duringEvents : {true, false}) {
        SCOPED_TRACE(duringEvents);
        closed = false;
        const std::uint64_t before = device.Emulator.ExchangeCount();
        device.Status.OnEvents = [&] { device.Session.RequestStop(); };
        const TResult<> result = device.Session.Run(
            [&](TFix64& link) {
                std::uint8_t buffer[104];
                if (duringEvents)
                    device.Session.ProcessEvents();
                else
                    device.Session.RequestStop();
                link.ReadEeprom(0, buffer, std::uint16_t(sizeof buffer));
            },
            [&] { closed = true; });
        EXPECT_TRUE(result.Stopped());
        EXPECT_EQ(device.Emulator.ExchangeCount() - before, duringEvents ? 0u : 1u);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(device.Status.Kinds.contains(StatusKind::Failure));
    }
    device.Status.OnEvents = nullptr;
    EXPECT_TRUE(TestConnection(device.Session).Ok()) << "the next session runs";
}

TEST(DeviceSession, DecorationsFollowTheTranslation) {
    RecordingStatus status;
    sim::TEmulator emulator;
    TDeviceSession session(
        status, [](const QString& english) { return "[" + english + "]"; },
        [&] { return std::make_unique<sim::TEmulatorDriver>(emulator); });
    TestConnection(session);
    EXPECT_EQ(status.Texts,
              QStringList({"", "[Sending]...", "[Device is connected to USB interface]"}));
    EXPECT_EQ(session.TranslateFormat("Overwrite %s?", " Velkor 10"), "[Overwrite  Velkor 10?]");
}

// An instrument that takes its time to answer (200 ms of the 250 ms limit)
// still leaves the host its turns while the reply is awaited.
TEST(TestConnection, SlowReplyKeepsTheHostRunning) {
    test::SimProcess sim({"--delay", "200"});
    const test::DeviceEnvironment env("sim:" + sim.SocketPath());
    RecordingStatus status;
    TDeviceSession session(status);
    EXPECT_TRUE(TestConnection(session).Ok());
    EXPECT_GE(status.EventRounds, 3);
}

}  // namespace
}  // namespace velkor
