#include <gtest/gtest.h>

#include "tests/device/DeviceFixture.h"
#include "tests/support/SimProcess.h"

namespace velkor {
namespace {

using test::EmulatedDevice;
using test::RecordingStatus;

TEST(TestConnection, WorkingInstrumentShowsSendingThenConnected) {
    EmulatedDevice device;
    EXPECT_EQ(TestConnection(device.Session), SessionResult::Done);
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
        SessionResult result;
        QString status;
        QString cause;  // what the failure's cause says
    };
    const Case cases[] = {
        {"working", true, {}, SessionResult::Done, "Device is connected to USB interface", ""},
        {"absent",
         false,
         {},
         SessionResult::Failed,
         "Device is not connected!",
         "Device not reply: the instrument could not be opened: no simulator answers at"},
        {"silent",
         true,
         {"--no-reply"},
         SessionResult::Failed,
         "Device is not responding!",
         "Device not reply: nothing came back within 250 ms"},
        {"garbled",
         true,
         {"--bad-check"},
         SessionResult::Failed,
         "Device is not responding!",
         "Error CRC: the reply's check byte is 0x"},
        {"vanishing",
         true,
         {"--vanish-after", "0"},
         SessionResult::Failed,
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
        QStringList causesShown;
        session.FailureShown = [&](const TFailure& f) { causesShown << f.Detail; };
        EXPECT_EQ(TestConnection(session), c.result);
        EXPECT_EQ(status.Last(), c.status);
        const TFailure& failure = session.LastFailure();
        EXPECT_EQ(failure.Failed(), !c.cause.isEmpty());
        if (failure.Failed()) {
            EXPECT_EQ(failure.Code, c.simulator ? DeviceFailureCode::NotResponding
                                                : DeviceFailureCode::NotConnected);
            // The status shown is the failure's text.
            EXPECT_EQ(QString::fromLatin1(failure.Text) + "!", c.status);
            // A vanished instrument may be seen at the send or at the receive.
            QString cause = failure.Detail;
            EXPECT_TRUE(cause.remove("the request could not be sent: ").startsWith(c.cause))
                << failure.Detail.toStdString();
            EXPECT_EQ(causesShown, QStringList{failure.Detail});
        }
        if (c.faults.size() == 2) continue;  // a vanished instrument stays away
        // The link was closed: a second test starts from scratch alike.
        EXPECT_EQ(TestConnection(session), c.result);
        EXPECT_EQ(status.Last(), c.status);
    }
}

TEST(DeviceSession, SecondSessionIsRefusedWhileOneRuns) {
    EmulatedDevice device;
    SessionResult inner = SessionResult::Done;
    int innerRuns = 0;
    bool closed = false;
    const SessionResult outer = device.Session.Run([&](TFix64& link) {
        EXPECT_TRUE(device.Session.Busy());
        inner = device.Session.Run([&](TFix64&) { ++innerRuns; }, [&] { closed = true; });
        link.Ping();  // the first session's link still works
    });
    EXPECT_EQ(outer, SessionResult::Done);
    EXPECT_EQ(inner, SessionResult::Refused);
    EXPECT_EQ(innerRuns, 0);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(device.Session.Busy());
    EXPECT_EQ(TestConnection(device.Session), SessionResult::Done);
}

TEST(DeviceSession, AnyExceptionBecomesTheStatusAndClosingStepsStillRun) {
    EmulatedDevice device;
    bool closed = false;
    const SessionResult result = device.Session.Run(
        [](TFix64&) { throw std::runtime_error("anything"); }, [&] { closed = true; });
    EXPECT_EQ(result, SessionResult::Failed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(device.Status.Last(), "Device is not responding!");
    EXPECT_EQ(device.Status.Kinds.back(), StatusKind::Failure);
    ASSERT_TRUE(device.Session.LastFailure().Failed());
    EXPECT_EQ(device.Session.LastFailure().Detail, "anything");
    // A session that works clears the failure before it.
    EXPECT_EQ(TestConnection(device.Session), SessionResult::Done);
    EXPECT_FALSE(device.Session.LastFailure().Failed());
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
        const SessionResult result = device.Session.Run(
            [&](TFix64& link) {
                std::uint8_t buffer[104];
                if (duringEvents)
                    device.Session.ProcessEvents();
                else
                    device.Session.RequestStop();
                link.ReadEeprom(0, buffer, std::uint16_t(sizeof buffer));
            },
            [&] { closed = true; });
        EXPECT_EQ(result, SessionResult::Stopped);
        EXPECT_EQ(device.Emulator.ExchangeCount() - before, duringEvents ? 0u : 1u);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(device.Status.Kinds.contains(StatusKind::Failure));
    }
    device.Status.OnEvents = nullptr;
    EXPECT_EQ(TestConnection(device.Session), SessionResult::Done) << "the next session runs";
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
    EXPECT_EQ(TestConnection(session), SessionResult::Done);
    EXPECT_GE(status.EventRounds, 3);
}

}  // namespace
}  // namespace velkor
