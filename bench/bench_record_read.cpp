// Reading a full record area (6,302 flash chunks, no erased chunk) from a
// velkor-sim process into the record store, beside 6,302 bare 64-byte round
// trips to an echo peer; and parsing a full area's stream on its own.
// Goals: the read takes at most 10 % more than the bare round trips; the
// parse takes under 20 ms.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "DeviceText.h"
#include "MemoryMap.h"
#include "RecordStreamBuilder.h"
#include "RecordTransfer.h"
#include "Records.h"
#include "ScriptedPrompt.h"
#include "SimProcess.h"

using namespace velkor;

namespace {

class SilentStatus : public TDeviceStatus {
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

// The same chunks read by the link alone, without the store: what the link
// itself adds to the bare round trips.
double PlainLinkReads() {
    TFix64 link;
    link.LoadDriver();
    link.Open(0);
    link.SetSlaveAddress(frame::AnySlave);
    std::vector<std::uint8_t> buffer(std::size_t{record_area::MaxChunks} * record_area::ChunkSize);
    const double seconds = bench::SecondsOf([&] {
        for (std::uint32_t i = 0; i < std::uint32_t(record_area::MaxChunks); ++i)
            link.ReadFlash(record_area::Start + i * record_area::ChunkSize,
                           buffer.data() + i * record_area::ChunkSize, record_area::ChunkSize);
    });
    link.Close(0);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    test::SimProcess sim({}, /*logging=*/false);
    test::TempDir dir;
    bench::EchoPeer echo((dir / "echo.sock").string());
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    const std::vector<std::uint8_t> stream = FullArea();
    WriteArea(stream);

    SilentStatus status;
    TDeviceSession session(status);
    TDeviceTextCodec codec;
    TScriptedPrompt prompt;
    TRecordStore store;
    const TRecordTransferContext context{session, codec, prompt, store};

    // Alternate the two loops and keep the best of each, so that other load
    // on the machine hits both alike.
    double readSeconds = 1e9, bareSeconds = 1e9, linkSeconds = 1e9, parseSeconds = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Into an empty store, as the first read of a run: replacing a full
        // store adds the freeing of its 21,000 samples.
        store = TRecordStore();
        readSeconds = std::min(readSeconds, bench::SecondsOf([&] {
                                   const RecordReadResult read = ReadRecords(context);
                                   if (read.Records != 1) std::abort();
                               }));
        bareSeconds =
            std::min(bareSeconds, bench::BareRoundTrips(echo.Path(), record_area::MaxChunks));
        linkSeconds = std::min(linkSeconds, PlainLinkReads());
    }
    for (int round = 0; round < 3 * rounds; ++round)
        parseSeconds = std::min(parseSeconds, bench::SecondsOf([&] {
                                    const TRecordStreamParse parse =
                                        ParseRecordStream(stream, codec);
                                    if (parse.Store.SampleCount() != MaxSamples) std::abort();
                                }));

    std::printf("chunks read:          %d (%zu stream bytes)\n", record_area::MaxChunks,
                stream.size());
    std::printf("records in the store: %d, samples %d\n", store.RecordCount(), store.SampleCount());
    std::printf("record read:          %.1f ms\n", 1e3 * readSeconds);
    std::printf("bare round trips:     %.1f ms\n", 1e3 * bareSeconds);
    std::printf("link reads alone:     %.1f ms\n", 1e3 * linkSeconds);
    std::printf("read / bare:          %.3f  (goal <= 1.10)\n", readSeconds / bareSeconds);
    std::printf("parse of a full area: %.2f ms  (goal < 20 ms)\n", 1e3 * parseSeconds);
    return 0;
}
