// Reading the shipped valve database (630 valves, 1,890 exchanges) from a
// velkor-sim process as one device session, beside the same number of bare
// TFix64 round trips to that simulator. Goal: the reader adds at most 10 % to
// the round trips it needs. Writing the two cache files afterwards (each
// synced to disk before it replaces the old one) is shown apart.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "DeviceText.h"
#include "Fix64usb.h"
#include "SimProcess.h"
#include "ValveDatabase.h"

using namespace velkor;

namespace {

// Notes when the last valve has been read, before the cache files are written.
class ClockingStatus : public TDeviceStatus {
  public:
    std::chrono::steady_clock::time_point lastValve;
    void ShowStatus(const QString& text, StatusKind) override {
        if (text.endsWith("630/630")) lastValve = std::chrono::steady_clock::now();
    }
};

double BareExchanges(int n) {
    TFix64 link;
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(254);
    link.Timeout = 250;
    const double seconds = bench::SecondsOf([&] {
        for (int i = 0; i < n; ++i) link.Command(command::ReadFlash, 52, 0, 0, 0x158840);
    });
    link.Close(0);
    return seconds;
}

}  // namespace

int main() {
    test::SimProcess sim({"--apply-script", "bundled"}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    test::TempDir cache;
    const QString folder = QString::fromStdString(cache.Path().string());
    ClockingStatus status;
    TDeviceSession session(status);
    TDeviceTextCodec codec;

    int valves = 0, exchanges = 0;
    double readSeconds = 1e9, totalSeconds = 1e9, bareSeconds = 1e9;
    for (int round = 0; round < 7; ++round) {
        TValveDatabase database(codec);
        const auto start = std::chrono::steady_clock::now();
        totalSeconds = std::min(
            totalSeconds, bench::SecondsOf([&] {
                const ValveReadResult result = ReadValveDatabase(session, database, folder);
                if (result.Session != SessionResult::Done || !result.CacheWritten) std::abort();
            }));
        readSeconds =
            std::min(readSeconds, std::chrono::duration<double>(status.lastValve - start).count());
        valves = database.ValveCount();
        // The table, the names (52 bytes a chunk) and three chunks per valve.
        exchanges = 1 + (16 * database.ManufacturerCount() + 51) / 52 + 3 * valves;
        bareSeconds = std::min(bareSeconds, BareExchanges(exchanges));
    }
    std::printf("valves read:         %d (%d exchanges)\n", valves, exchanges);
    std::printf("reading:             %.1f ms\n", 1e3 * readSeconds);
    std::printf("with the cache:      %.1f ms\n", 1e3 * totalSeconds);
    std::printf("bare round trips:    %.1f ms\n", 1e3 * bareSeconds);
    std::printf("reading / bare:      %.3f  (goal <= 1.10)\n", readSeconds / bareSeconds);
    std::printf("with cache / bare:   %.3f\n", totalSeconds / bareSeconds);
    return 0;
}
