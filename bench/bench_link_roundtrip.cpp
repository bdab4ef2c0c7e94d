// What TFix64::Command adds to a round trip: the same request frames to the
// same velkor-sim process on the same socket, once through the link and once
// sent bare (send, poll, receive), in many short interleaved rounds. Goal: the
// median of link / bare is at most 1.10. The simulator's reply time beside a
// minimal echo peer is shown too: it should answer about as fast.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchSupport.h"
#include "link/Fix64usb.h"
#include "tests/support/SimProcess.h"

using namespace velkor;

namespace {

// One exchange through the link, or the same frame bare on the same socket.
double LinkExchange(TFix64& link, std::uint32_t address) {
    return bench::SecondsOf([&] { link.Command(command::ReadFlash, 52, 0, 0, address); });
}

double BareExchange(int socket, const Frame& frame) {
    return bench::BareExchanges(socket, {frame});
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20000;
    bench::HoldStill();
    test::SimProcess sim({}, /*logging=*/false);
    test::TempDir dir;
    bench::EchoPeer echo((dir / "echo.sock").string());

    TSimSocketDriver socket(sim.SocketPath());
    auto tap = std::make_unique<bench::TTapDriver>(socket);
    bench::TTapDriver& tapped = *tap;
    TFix64 link;
    link.LoadDriver(std::move(tap));
    if (!link.Open(0)) return 1;
    link.SetSlaveAddress(254);
    link.Timeout = 250;
    const int echoSocket = bench::ConnectTo(echo.Path());

    // Pairs of the same request, alternating which side goes first; the
    // link's frame is taped and sent bare right before or after it.
    std::vector<double> linkSeconds, bareSeconds, echoSeconds, ratios, simOverEcho;
    std::vector<Frame> frame;
    tapped.tape = &frame;
    for (int i = 0; i < pairs + 100; ++i) {
        const auto address = std::uint32_t(i % 1000 * 52);
        double linkTime, bareTime;
        frame.clear();
        if (i % 2) {
            linkTime = LinkExchange(link, address);
            bareTime = BareExchange(socket.Socket(), frame.front());
        } else {
            link.Command(command::ReadFlash, 52, 0, 0, address);  // only to tape the frame
            bareTime = BareExchange(socket.Socket(), frame.front());
            linkTime = LinkExchange(link, address);
        }
        const double echoTime = BareExchange(echoSocket, frame.front());
        if (i < 100) continue;  // warming up
        linkSeconds.push_back(linkTime);
        bareSeconds.push_back(bareTime);
        echoSeconds.push_back(echoTime);
        ratios.push_back(linkTime / bareTime);
        simOverEcho.push_back(bareTime / echoTime);
    }
    ::close(echoSocket);
    link.Close(0);

    std::printf("%d pairs of flash reads, held on one core\n", pairs);
    bench::Result("link round trip (median)", 1e6 * bench::Median(linkSeconds), "us");
    bench::Result("bare round trip, same frame and socket", 1e6 * bench::Median(bareSeconds), "us");
    bench::Result("bare round trip to an echo peer", 1e6 * bench::Median(echoSeconds), "us");
    bench::Result("link / bare (median of pairs)", bench::Median(ratios), "", "<=", 1.10);
    bench::Result("link / bare spread (interquartile)", bench::SpreadPercent(ratios), "%");
    bench::Result("simulator / echo reply (median)", bench::Median(simOverEcho), "");
    return 0;
}
