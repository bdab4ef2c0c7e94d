// Reading a full record area (6,302 flash chunks, no erased chunk) from a
// velkor-sim process into the record store, beside the same 6,302 request
// frames sent bare to the same simulator, in interleaved rounds; and parsing a
// full area's stream on its own. Goals: the read costs at most 10 % more than
// the bare exchanges, in the CPU time of the program and the simulator
// together (median of rounds); the parse takes under 20 ms.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "device/DeviceText.h"
#include "device/MemoryMap.h"
#include "records/Records.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimProcess.h"
#include "tests/transfer/RecordStreamBuilder.h"
#include "transfer/RecordTransfer.h"

using namespace velkor;

namespace {

class SilentStatus : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
};

// One header and as many samples as the area holds.
std::vector<std::uint8_t> FullArea() {
    const std::size_t area = record_area::End - record_area::Start;
    const int samples = int((area - record_stream::HeaderSize) / record_stream::SampleSize);
    test::TRecordStreamBuilder stream;
    stream.Header().Samples(samples);
    return stream.Stream();
}

// Stores the stream in the simulator's record area through the link, as the
// instrument's own flash commands would.
void WriteArea(const std::vector<std::uint8_t>& stream) {
    TFix64 link;
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(frame::AnySlave);
    link.Timeout = 3000;  // an erase takes long on a real instrument
    for (std::uint32_t block = record_area::Start / memory_map::FlashBlockSize;
         block * memory_map::FlashBlockSize < record_area::End; ++block)
        link.Command(command::EraseFlashBlock, std::uint8_t(block), 0, 0, 0u);
    for (std::size_t at = 0; at < stream.size(); at += record_area::ChunkSize) {
        const auto length = std::min<std::size_t>(record_area::ChunkSize, stream.size() - at);
        link.WriteFlashChunk(record_area::Start + std::uint32_t(at), stream.data() + at,
                             std::uint8_t(length));
    }
    link.Close(0);
}

// The area's chunks read by the link alone, without the store.
void PlainLinkReads(TFix64& link) {
    std::vector<std::uint8_t> buffer(record_area::ChunkSize);
    for (std::uint32_t i = 0; i < std::uint32_t(record_area::MaxChunks); ++i)
        link.ReadFlash(record_area::Start + i * record_area::ChunkSize, buffer.data(),
                       record_area::ChunkSize);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    bench::HoldStill();
    test::SimProcess sim({}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    const std::vector<std::uint8_t> stream = FullArea();
    WriteArea(stream);
    const std::vector<Frame> frames = bench::FramesOf(sim.SocketPath(), PlainLinkReads);

    SilentStatus status;
    TDeviceSession session(status);
    TDeviceTextCodec codec;
    TScriptedPrompt prompt;
    TRecordStore store;
    const TRecordTransferContext context{session, codec, prompt, store};

    const bench::TCpuClock cpu;
    std::vector<double> readSeconds, bareSeconds, wallRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        // Into an empty store, as the first read of a run: replacing a full
        // store adds the freeing of its 21,000 samples.
        store = TRecordStore();
        double read = 0, bare = 0;
        const double readCpu = bench::CpuSecondsOf(cpu, [&] {
            read = bench::SecondsOf([&] {
                const TResult<RecordReadResult> result = ReadRecords(context);
                if (!result.Ok() || result->Records != 1) std::abort();
            });
        });
        const int socket = bench::ConnectTo(sim.SocketPath());
        const double bareCpu =
            bench::CpuSecondsOf(cpu, [&] { bare = bench::BareExchanges(socket, frames); });
        ::close(socket);
        readSeconds.push_back(read);
        bareSeconds.push_back(bare);
        wallRatios.push_back(read / bare);
        cpuRatios.push_back(readCpu / bareCpu);
    }
    double parseSeconds = 1e9;
    for (int round = 0; round < 3 * rounds; ++round)
        parseSeconds = std::min(parseSeconds, bench::SecondsOf([&] {
                                    const TRecordStreamParse parse =
                                        ParseRecordStream(stream, codec);
                                    if (parse.Store.SampleCount() != MaxSamples) std::abort();
                                }));

    std::printf("%d chunks (%zu stream bytes) into %d record, %d samples; %d rounds\n",
                record_area::MaxChunks, stream.size(), store.RecordCount(), store.SampleCount(),
                rounds);
    bench::Result("record read of a full area (median)", 1e3 * bench::Median(readSeconds), "ms");
    bench::Result("the same frames bare (median)", 1e3 * bench::Median(bareSeconds), "ms");
    // Wall clock moves with whatever else the machine does: for people only.
    std::printf("record read / bare, wall clock: %.3f\n", bench::Median(wallRatios));
    bench::Result("record read / bare, CPU time (median of rounds)", bench::Median(cpuRatios), "",
                  "<=", 1.10);
    bench::Result("record read / bare CPU spread (interquartile)", bench::SpreadPercent(cpuRatios),
                  "%");
    bench::Result("parse of a full record area", 1e3 * parseSeconds, "ms", "<", 20);
    return 0;
}
