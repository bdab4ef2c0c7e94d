// The velkor-sim program: start-up checks, signals, logging.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "link/Fix64usb.h"
#include "link/LinkError.h"
#include "tests/support/SimProcess.h"

namespace velkor {
namespace {

using test::SimProcess;

// A refused start ends with status 2; one that wrongly serves is killed
// at the deadline (-1) instead of hanging the test.
constexpr int Refused = 2;

// Splits at white space without any quoting, so a path with a space in it would become two
// arguments.
int RunSim(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    return test::RunSimToEnd(words, std::chrono::seconds(10));
}

TEST(SimProcess, SocketIsPrivateAndRemovedOnStop) {
    SimProcess sim;
    struct stat st {};
    ASSERT_EQ(::stat(sim.SocketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The low seven bits of a wait status hold the signal that ended the process; 0 means it
    // exited by itself.
    EXPECT_EQ(sim.Stop() & 0x7F, 0) << "not a clean exit";
    EXPECT_FALSE(std::filesystem::exists(sim.SocketPath()));
}

TEST(SimProcess, LogsExchangesAndDrops) {
    SimProcess sim;
    {
        // Must be set before LoadDriver, which is given no driver here and finds the simulator
        // through the environment.
        test::DeviceEnvironment env("sim:" + sim.SocketPath());
        TFix64 link;
        link.LoadDriver();
        link.Open(0);
        link.Ping();
        link.Close(0);
    }
    // Stopped before the log is read, so that no line is still to come.
    sim.Stop();
    const std::string log = sim.Log();
    EXPECT_NE(log.find("cmd=4"), std::string::npos) << log;
}

// Runs the program through the shell and returns standard output and error together. The exit
// status is not looked at, and a pipe that fails to open gives an empty text.
std::string Output(const std::string& args) {
    const std::string cmd = SimProcess::ExecutablePath() + " " + args + " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A link as a device session opens it; count is what the session remembers.
struct Attached {
    TFix64 link;
    std::uint32_t count = 0;
    // The result of Open is not checked: with the simulator unplugged a session still comes to be,
    // with a count of 0. The count is taken once and does not follow later changes.
    Attached() {
        link.LoadDriver();
        link.Open(0);
        count = link.DeviceCount();
        link.SetSlaveAddress(254);
        link.Timeout = 250;
    }
    ~Attached() { link.Close(0); }
    // Turns the exception of a lost link into false, so a test can expect either outcome.
    bool Pings() {
        try {
            return link.Ping();
        } catch (const LinkError&) {
            return false;
        }
    }
};

TEST(SimProcess, HelpNamesEveryOption) {
    const std::string help = Output("--help");
    for (const char* option :
         {"--socket <PATH>", "--state <DIR>", "--address <N>", "--log <FILE>",
          "--apply-script <FILE>", "--seed-demo", "--no-reply", "--bad-check", "--wrong-command",
          "--wrong-master", "--delay <MS>", "--vanish-after <N>", "--return-after <MS>",
          "--usb-pacing", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
}

TEST(SimProcess, VanishedStaysUnpluggedUntilRestarted) {
    SimProcess sim({"--vanish-after", "2"});
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    {
        Attached session;
        // Both pings must succeed with a limit of 2, so opening the link may not use up an
        // exchange.
        EXPECT_TRUE(session.Pings());
        EXPECT_TRUE(session.Pings());
        EXPECT_FALSE(session.Pings()) << "the third exchange finds the instrument gone";
    }
    // Each round opens a fresh link, since a new session must not bring the instrument back.
    for (int round = 0; round < 3; ++round) {
        Attached later;
        EXPECT_EQ(later.count, 0u) << "round " << round;
        EXPECT_FALSE(later.Pings());
    }
    // Checked while the process still runs: unplugging removes the socket file, not only the stop.
    EXPECT_FALSE(std::filesystem::exists(sim.SocketPath()));
    EXPECT_EQ(sim.Stop() & 0x7F, 0) << "an unplugged simulator still stops cleanly";
    EXPECT_NE(sim.Log().find("unplugged"), std::string::npos) << sim.Log();
}

TEST(SimProcess, ReturnsAfterTheDelayAndStays) {
    SimProcess sim({"--vanish-after", "1", "--return-after", "500"});
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    {
        Attached session;
        EXPECT_TRUE(session.Pings());
        EXPECT_FALSE(session.Pings());
    }
    // The temporary session closes its link at the end of the statement, so it does not linger
    // into the polling below.
    EXPECT_EQ(Attached().count, 0u) << "away at first";
    // Plugging in again is waited for, not timed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Tries a new session every 20 ms and gives up after 20 s, so a simulator that stays away
    // fails the check below instead of hanging the test.
    while (Attached().count == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Attached back;
    ASSERT_EQ(back.count, 1u);
    // Five exchanges are more than the limit of 1, which shows that vanishing happens once and is
    // not counted anew after the return.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(back.Pings()) << "exchange " << i;
    EXPECT_NE(sim.Log().find("plugged in again"), std::string::npos) << sim.Log();
}

TEST(SimProcess, RefusesBadStart) {
    test::TempDir dir;
    const std::string state = (dir / "st").string();
    std::ofstream(dir / "plain.txt") << "keep me";
    EXPECT_EQ(RunSim("--help"), 0);
    // A complete command line; the cases below add one fault each, so a refusal can only come from
    // that fault. An address of 256, for example, is one more than a byte holds.
    const std::string start = "--socket " + (dir / "s").string() + " --state " + state;
    for (const std::string& args :
         {"--state " + state,  // no socket
          start + " --bogus", start + " --delay x", start + " --address 256", start + " stray",
          start + " --return-after 10"})  // coming back needs vanishing first
        EXPECT_EQ(RunSim(args), Refused) << args;
    // Never replaces a file that is not a socket.
    EXPECT_EQ(RunSim("--socket " + (dir / "plain.txt").string() + " --state " + state), Refused);
    // The exit status alone would not show that the file survived the refusal.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "plain.txt"));

    // A socket file whose simulator died is taken over: it serves there.
    SimProcess heir({}, true, SimProcess::Socket::LeftByADeadSimulator);
    // A clean stop shows that the heir was running on the old socket path, not refused like the
    // starts above.
    EXPECT_EQ(heir.Stop() & 0x7F, 0) << heir.Log();

    SimProcess live;  // a live simulator keeps its socket
    // The path is the same kind of file as the heir's, but here a process still answers on it.
    EXPECT_EQ(RunSim("--socket " + live.SocketPath() + " --state " + state), Refused);
}

}  // namespace
}  // namespace velkor
