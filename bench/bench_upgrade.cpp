// The whole upgrade with the bundled script against a velkor-sim process,
// reported as time per block beside bare TFix64 round trips to the same
// simulator: the same erases, block writes and block reads at the same
// addresses with no script behind them. Goal: the procedure adds at most 10 %
// to those round trips, in the CPU time of the program and the simulator
// together (median of rounds).

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "link/Fix64usb.h"
#include "tests/support/SimProcess.h"
#include "upgrader/BundledScript.h"
#include "upgrader/UpgradeProcedure.h"

using namespace velkor;

namespace {

// Records what a pass sends without sending it.
class RecordingSink : public upgrade::TScriptSink {
  public:
    struct Exchange {
        std::uint32_t address;
        std::uint8_t length;  // 0: an erase of block `address`
    };
    std::vector<Exchange> exchanges;
    int blocks = 0;
    int erases = 0;
    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override {
        exchanges.push_back({address, static_cast<std::uint8_t>(data.size())});
        ++blocks;
    }
    void ReadBlock(std::uint32_t, std::span<std::uint8_t>) override {}
    void Erase(std::uint8_t number) override {
        exchanges.push_back({number, 0});
        ++erases;
    }
};

// Bare round trips: the same erases, block writes and block reads at the same
// addresses, straight through TFix64 with no script behind them.
double BareExchanges(const std::vector<RecordingSink::Exchange>& exchanges) {
    TFix64 link(command::PingFlash);
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(254);
    link.Timeout = 250;
    std::uint8_t block[52] = {};
    const double seconds = bench::SecondsOf([&] {
        link.Ping();
        for (const auto& e : exchanges) {
            if (e.length == 0)
                link.Command(command::EraseFlashBlock, std::uint8_t(e.address));
            else
                link.WriteFlashChunk(e.address, block, e.length);
        }
        for (const auto& e : exchanges)
            if (e.length != 0) link.ReadFlashChunk(e.address, block, e.length);
        link.Command(command::ProgramFirmware);
    });
    link.Close(0);
    return seconds;
}

// The foundation's reference: read round trips of one full block.
double ReadRoundTrips(int n) {
    TFix64 link(command::PingFlash);
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(254);
    const double seconds = bench::SecondsOf([&] {
        for (int i = 0; i < n; ++i) link.Command(command::ReadFlash, 52, 0, 0, 0u);
    });
    link.Close(0);
    return seconds;
}

}  // namespace

int main() {
    bench::HoldStill();
    const auto script = upgrade::OpenBundledScript();
    if (!script) return 1;
    RecordingSink counter;
    upgrade::TUpgradeScript(*script, counter).ScriptPass(upgrade::PassMode::Writing);
    const int blocks = counter.blocks;

    test::SimProcess sim({}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    const bench::TCpuClock cpu;
    std::vector<double> upgradeSeconds, bareSeconds, wallRatios, cpuRatios;
    for (int round = 0; round < 7; ++round) {
        struct : TOperationHost {
            void ShowStatus(const QString&, StatusKind) override {}
        } quiet;
        upgrade::TUpgradeProcedure procedure(*script, quiet);
        bool ok = false;
        const double upgradeCpu = bench::CpuSecondsOf(cpu, [&] {
            upgradeSeconds.push_back(bench::SecondsOf([&] { ok = procedure.Run().succeeded(); }));
        });
        if (!ok) {
            std::printf("upgrade failed\n");
            return 1;
        }
        const double bareCpu = bench::CpuSecondsOf(cpu, [&] {
            bareSeconds.push_back(bench::SecondsOf([&] { BareExchanges(counter.exchanges); }));
        });
        wallRatios.push_back(upgradeSeconds.back() / bareSeconds.back());
        cpuRatios.push_back(upgradeCpu / bareCpu);
    }
    constexpr int Rounds = 5;
    std::vector<double> readSeconds;
    readSeconds.reserve(Rounds);
    for (int round = 0; round < Rounds; ++round) readSeconds.push_back(ReadRoundTrips(blocks));
    const int exchanges = 2 * blocks;  // plus a ping, the erases and command 200
    std::printf("blocks per pass: %d (%d erases), %zu rounds\n", blocks, counter.erases,
                cpuRatios.size());
    bench::Result("whole upgrade (median)", bench::Median(upgradeSeconds), "s");
    bench::Result("whole upgrade per exchange", 1e6 * bench::Median(upgradeSeconds) / exchanges,
                  "us");
    bench::Result("the same exchanges bare, per exchange",
                  1e6 * bench::Median(bareSeconds) / exchanges, "us");
    bench::Result("one block read round trip", 1e6 * bench::Median(readSeconds) / blocks, "us");
    // Wall clock moves with whatever else the machine does: for people only.
    std::printf("upgrade / bare, wall clock: %.3f\n", bench::Median(wallRatios));
    bench::Result("upgrade / bare, CPU time (median of rounds)", bench::Median(cpuRatios), "",
                  "<=", 1.10);
    bench::Result("upgrade / bare CPU spread (interquartile)", bench::SpreadPercent(cpuRatios),
                  "%");
    return 0;
}
