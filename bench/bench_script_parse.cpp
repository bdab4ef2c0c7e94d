// Parsing the bundled upgrade script with a sink that discards the blocks: the
// parser's own speed, without any transfer. Goal: at least 50 MB/s.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "upgrader/BundledScript.h"
#include "upgrader/UpgradeScript.h"

using namespace velkor;

namespace {

// Only counts what the parser hands over, so the measured time holds no copying or sending. The
// count runs on from pass to pass.
class DiscardSink : public upgrade::TScriptSink {
  public:
    std::uint64_t blocks = 0;
    void WriteBlock(std::uint32_t, std::span<const std::uint8_t>) override { ++blocks; }
    void ReadBlock(std::uint32_t, std::span<std::uint8_t>) override {}
    void Erase(std::uint8_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const auto script = upgrade::OpenBundledScript();
    if (!script) return 1;
    DiscardSink sink;
    upgrade::TUpgradeScript pass(*script, sink);
    pass.ScriptPass(upgrade::PassMode::Writing);  // warm up
    // Read after exactly one pass, because the sink adds up over all passes and would show a
    // multiple after the rounds below.
    const std::uint64_t blocksPerPass = sink.blocks;

    double best = 1e9;
    // The fastest round counts, as other load on the machine can only lengthen a round.
    for (int i = 0; i < rounds; ++i)
        best =
            std::min(best, bench::SecondsOf([&] { pass.ScriptPass(upgrade::PassMode::Writing); }));

    const double megabytes = double(script->size()) / 1e6;
    std::printf("script:             %.2f MB, %llu blocks per pass\n", megabytes,
                static_cast<unsigned long long>(blocksPerPass));
    std::printf("one pass:           %.2f ms\n", best * 1e3);
    // A script of 2,000,000 bytes parsed in 40 ms gives 2.0 / 0.04 = 50 MB/s, which just meets the
    // goal.
    bench::Result("upgrade script parse speed", megabytes / best, "MB/s", ">=", 50);
    return 0;
}
