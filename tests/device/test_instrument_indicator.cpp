// The instrument indicator on the simulator link: a real velkor-sim started
// and stopped, a socket left by a killed one, and never a frame sent.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "device/InstrumentIndicator.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

// Longest a change may take to show: one look at the socket, or one
// re-asking of a socket file that stayed.
constexpr int NoticeMs = TInstrumentIndicator::ReaskMs + 2 * TInstrumentIndicator::CheckMs;

bool WaitFor(const std::function<bool()>& done, int ms = NoticeMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(20);
    return done();
}

TDeviceChoice Sim(const std::string& path) { return {TDeviceChoice::Kind::Simulator, path}; }

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a simulator logs besides its connections is an exchange.
std::vector<std::string> ExchangeLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line != "connected" && line != "disconnected" && !line.starts_with("listening on") &&
            line != "stopped")
            lines.push_back(line);
    return lines;
}

// A Unix socket the test holds, bound at path, listening or not.
struct TestSocket {
    int Fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    explicit TestSocket(const std::string& path, bool listening) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (listening) {
            EXPECT_EQ(::listen(Fd, 4), 0);
        }
    }
    ~TestSocket() { ::close(Fd); }
};

TEST(InstrumentIndicator, FollowsASimulatorStartedAndStopped) {
    test::TempDir dir;
    const std::string socket = (dir / "sim.sock").string();
    TInstrumentIndicator indicator(Sim(socket));
    QSignalSpy changes(&indicator, &TInstrumentIndicator::PresenceChanged);
    EXPECT_FALSE(indicator.Present());
    EXPECT_TRUE(indicator.StatusText().contains(QString::fromStdString(socket)));

    const QStringList args{"--socket", QString::fromStdString(socket),
                           "--state",  QString::fromStdString((dir / "state").string()),
                           "--log",    QString::fromStdString((dir / "sim.log").string())};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QProcess sim;
        sim.start(QString::fromStdString(test::SimProcess::ExecutablePath()), args);
        ASSERT_TRUE(sim.waitForStarted());
        EXPECT_TRUE(WaitFor([&] { return indicator.Present(); }));
        // The first run stops as a user stops it, the second is killed and
        // leaves its socket file behind.
        if (run == 0)
            sim.terminate();
        else
            sim.kill();
        ASSERT_TRUE(sim.waitForFinished());
        EXPECT_TRUE(WaitFor([&] { return !indicator.Present(); }));
    }
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
    EXPECT_EQ(ExchangeLines(ReadAll(dir / "sim.log")), std::vector<std::string>{});
}

TEST(InstrumentIndicator, SimulatorRunningAtStartThenStopped) {
    test::SimProcess sim;
    TInstrumentIndicator indicator(Sim(sim.SocketPath()));
    EXPECT_TRUE(indicator.Present());
    // Long enough for the socket to be asked again.
    QTest::qWait(TInstrumentIndicator::ReaskMs + TInstrumentIndicator::CheckMs);
    EXPECT_TRUE(indicator.Present());
    sim.Stop();
    EXPECT_TRUE(WaitFor([&] { return !indicator.Present(); }));
    EXPECT_EQ(ExchangeLines(sim.Log()), std::vector<std::string>{});
}

TEST(InstrumentIndicator, AsksASocketWithoutSendingAnything) {
    test::TempDir dir;
    const std::string path = (dir / "sim.sock").string();
    TestSocket listener(path, true);
    TInstrumentIndicator indicator(Sim(path));
    EXPECT_TRUE(indicator.Present());
    const int connection = ::accept(listener.Fd, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    char byte = 0;
    EXPECT_EQ(::recv(connection, &byte, 1, 0), 0);  // closed with nothing sent
    ::close(connection);
}

TEST(InstrumentIndicator, SocketNobodyListensOnIsNoInstrument) {
    test::TempDir dir;
    const std::string path = (dir / "sim.sock").string();
    TestSocket stale(path, false);
    std::ofstream(dir / "plain.sock") << "not a socket";
    for (const std::string& watched :
         {path, (dir / "plain.sock").string(), std::string("/nonexistent/s")})
        EXPECT_FALSE(TInstrumentIndicator(Sim(watched)).Present()) << watched;
    const TInstrumentIndicator unknown(TDeviceChoice{TDeviceChoice::Kind::Unknown, {}});
    EXPECT_FALSE(unknown.Present());
    EXPECT_TRUE(unknown.StatusText().contains("VELKOR_DEVICE"));
}

}  // namespace
}  // namespace velkor
