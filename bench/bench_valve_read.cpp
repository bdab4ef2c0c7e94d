// Reading the shipped valve database (630 valves, 1,890 exchanges) from a
// velkor-sim process as one device session, beside the same number of bare
// TFix64 round trips to that simulator, in interleaved rounds. Goal: the
// reader adds at most 10 % to the round trips it needs, in the CPU time of
// the program and the simulator together (median of rounds). Writing the two cache
// files afterwards (each synced to disk before it replaces the old one) is shown apart.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "link/Fix64usb.h"
#include "tests/support/SimProcess.h"

using namespace velkor;

namespace {

// Notes when the last valve has been read, before the cache files are written.
class ClockingStatus : public TOperationHost {
  public:
    explicit ClockingStatus(const bench::TCpuClock& cpu) : cpu_(cpu) {}
    std::chrono::steady_clock::time_point lastValve;
    double lastValveCpu = 0;
    void ShowStatus(const QString& text, StatusKind) override {
        if (!text.endsWith("630/630")) return;
        lastValve = std::chrono::steady_clock::now();
        lastValveCpu = cpu_.Seconds();
    }

  private:
    const bench::TCpuClock& cpu_;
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
    bench::HoldStill();
    test::SimProcess sim({"--apply-script", "bundled"}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    test::TempDir cache;
    const QString folder = QString::fromStdString(cache.Path().string());
    const bench::TCpuClock cpu;
    ClockingStatus status(cpu);
    TDeviceSession session(status);
    TDeviceTextCodec codec;

    int valves = 0, exchanges = 0;
    std::vector<double> readSeconds, totalSeconds, bareSeconds, wallRatios, cpuRatios;
    for (int round = 0; round < 9; ++round) {
        TValveDatabase database(codec);
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = cpu.Seconds();
        totalSeconds.push_back(bench::SecondsOf([&] {
            const TResult<ValveReadResult> result = ReadValveDatabase(session, database, folder);
            if (!result.Ok() || !result->CacheWritten) std::abort();
        }));
        // Up to the last valve: syncing the cache files costs what the disk
        // is busy with, which the reader does not decide.
        const double readCpu = status.lastValveCpu - startCpu;
        readSeconds.push_back(std::chrono::duration<double>(status.lastValve - start).count());
        valves = database.ValveCount();
        // The table, the names (52 bytes a chunk) and three chunks per valve.
        exchanges = 1 + (16 * database.ManufacturerCount() + 51) / 52 + 3 * valves;
        const double bareCpu =
            bench::CpuSecondsOf(cpu, [&] { bareSeconds.push_back(BareExchanges(exchanges)); });
        wallRatios.push_back(readSeconds.back() / bareSeconds.back());
        cpuRatios.push_back(readCpu / bareCpu);
    }
    std::printf("valves read: %d (%d exchanges), %zu rounds\n", valves, exchanges,
                cpuRatios.size());
    bench::Result("valve database read (median)", 1e3 * bench::Median(readSeconds), "ms");
    bench::Result("valve database read with the cache written", 1e3 * bench::Median(totalSeconds),
                  "ms");
    bench::Result("as many bare link round trips", 1e3 * bench::Median(bareSeconds), "ms");
    // Wall clock moves with whatever else the machine does: for people only.
    std::printf("valve read / bare, wall clock: %.3f\n", bench::Median(wallRatios));
    bench::Result("valve read / bare, CPU time (median of rounds)", bench::Median(cpuRatios), "",
                  "<=", 1.10);
    bench::Result("valve read / bare CPU spread (interquartile)", bench::SpreadPercent(cpuRatios),
                  "%");
    return 0;
}
