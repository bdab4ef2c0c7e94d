// The whole upgrade with the bundled script against a velkor-sim process,
// reported as time per block beside bare TFix64 round trips to the same
// simulator: the same erases, block writes and block reads at the same
// addresses with no script behind them. Goal: the procedure adds at most 10 % to those round trips.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "BundledScript.h"
#include "Fix64usb.h"
#include "SimProcess.h"
#include "UpgradeProcedure.h"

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
    const auto script = upgrade::OpenBundledScript();
    if (!script) return 1;
    RecordingSink counter;
    upgrade::TUpgradeScript(*script, counter).ScriptPass(upgrade::PassMode::Writing);
    const int blocks = counter.blocks;

    test::SimProcess sim({}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    double upgradeSeconds = 1e9, bareSeconds = 1e9;
    for (int round = 0; round < 5; ++round) {
        struct : TOperationHost {
            void ShowStatus(const QString&, StatusKind) override {}
        } quiet;
        upgrade::TUpgradeProcedure procedure(*script, quiet);
        bool ok = false;
        upgradeSeconds =
            std::min(upgradeSeconds, bench::SecondsOf([&] { ok = procedure.Run().succeeded; }));
        if (!ok) {
            std::printf("upgrade failed\n");
            return 1;
        }
        bareSeconds =
            std::min(bareSeconds, bench::SecondsOf([&] { BareExchanges(counter.exchanges); }));
    }
    double readSeconds = 1e9;
    for (int round = 0; round < 5; ++round)
        readSeconds = std::min(readSeconds, ReadRoundTrips(blocks));
    const int exchanges = 2 * blocks;  // plus a ping, the erases and command 200
    std::printf("blocks per pass:    %d (%d erases)\n", blocks, counter.erases);
    std::printf("whole upgrade:      %.3f s  (%.2f us per block)\n", upgradeSeconds,
                1e6 * upgradeSeconds / exchanges);
    std::printf("bare round trips:   %.3f s  (%.2f us per block)\n", bareSeconds,
                1e6 * bareSeconds / exchanges);
    std::printf("read round trip:    %.2f us (one block read, as the link benchmark)\n",
                1e6 * readSeconds / blocks);
    std::printf("upgrade / bare:     %.3f  (goal <= 1.10)\n", upgradeSeconds / bareSeconds);
    return 0;
}
