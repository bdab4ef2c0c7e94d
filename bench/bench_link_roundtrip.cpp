// Round trips per second of TFix64::Command against a velkor-sim process,
// beside bare 64-byte round trips to a minimal echo peer on the same kind of
// socket. Goal: the link adds at most 10 % to the bare round trip.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "Fix64usb.h"
#include "SimProcess.h"

using namespace velkor;

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 3000;
    test::SimProcess sim({}, /*logging=*/false);
    test::TempDir dir;
    bench::EchoPeer echo((dir / "echo.sock").string());

    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    TFix64 link;
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(254);
    link.Timeout = 250;
    std::uint8_t buffer[52];
    // Warm both paths up before timing.
    link.ReadFlash(0, buffer, 52);
    bench::BareRoundTrips(echo.Path(), 200);

    // Alternate the two loops and keep the best of each, so that other load
    // on the machine hits both alike.
    double linkSeconds = 1e9, bareSeconds = 1e9;
    for (int round = 0; round < 15; ++round) {
        linkSeconds =
            std::min(linkSeconds, bench::SecondsOf([&] {
                         for (int i = 0; i < n; ++i)
                             link.Command(command::ReadFlash, 52, 0, 0, std::uint32_t(i * 52));
                     }));
        bareSeconds = std::min(bareSeconds, bench::BareRoundTrips(echo.Path(), n));
    }
    link.Close(0);

    std::printf("round trips:        %d\n", n);
    std::printf("TFix64::Command:    %.0f /s  (%.2f us each)\n", n / linkSeconds,
                1e6 * linkSeconds / n);
    std::printf("bare echo:          %.0f /s  (%.2f us each)\n", n / bareSeconds,
                1e6 * bareSeconds / n);
    std::printf("link / bare:        %.3f  (goal <= 1.10)\n", linkSeconds / bareSeconds);
    return 0;
}
