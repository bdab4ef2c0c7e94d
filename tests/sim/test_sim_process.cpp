// The velkor-sim program: start-up checks, signals, logging.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "Fix64usb.h"
#include "SimProcess.h"

namespace velkor {
namespace {

using test::SimProcess;

int RunSim(const std::string& args) {
    const std::string cmd = SimProcess::ExecutablePath() + " " + args + " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
}

TEST(SimProcess, SocketIsPrivateAndRemovedOnStop) {
    SimProcess sim;
    struct stat st {};
    ASSERT_EQ(::stat(sim.SocketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(sim.Stop() & 0x7F, 0) << "not a clean exit";
    EXPECT_FALSE(std::filesystem::exists(sim.SocketPath()));
}

TEST(SimProcess, LogsExchangesAndDrops) {
    SimProcess sim;
    {
        test::DeviceEnvironment env("sim:" + sim.SocketPath());
        TFix64 link;
        link.LoadDriver();
        link.Open(0);
        link.Ping();
        link.Close(0);
    }
    sim.Stop();
    const std::string log = sim.Log();
    EXPECT_NE(log.find("cmd=4"), std::string::npos) << log;
}

TEST(SimProcess, RefusesBadStart) {
    test::TempDir dir;
    const std::string state = (dir / "st").string();
    std::ofstream(dir / "plain.txt") << "keep me";
    EXPECT_EQ(RunSim("--help"), 0);
    EXPECT_NE(RunSim("--state " + state), 0);  // no socket
    EXPECT_NE(RunSim("--socket " + (dir / "s").string() + " --state " + state + " --bogus"), 0);
    EXPECT_NE(RunSim("--socket " + (dir / "s").string() + " --state " + state + " --delay x"), 0);
    // Never replaces a file that is not a socket.
    EXPECT_NE(RunSim("--socket " + (dir / "plain.txt").string() + " --state " + state), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "plain.txt"));

    // A socket file whose simulator died is taken over: the simulator runs
    // until `timeout` stops it (status 124) instead of refusing at once.
    const std::string stale = (dir / "stale.sock").string();
    {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    const std::string cmd = "timeout 0.5 " + SimProcess::ExecutablePath() + " --socket " + stale +
                            " --state " + state + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 124);

    SimProcess live;  // a live simulator keeps its socket
    EXPECT_NE(RunSim("--socket " + live.SocketPath() + " --state " + state), 0);
}

}  // namespace
}  // namespace velkor
