// Writing and reading a project of 1500 branches to and from a velkor-sim
// process with the real pauses between EEPROM chunks. Goal: each direction
// takes at most 10 % more than its required pauses (5 ms per chunk read, 15 ms
// per chunk written; 2,250 chunks of branches).

#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "project/ProjectDocument.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimProcess.h"
#include "transfer/ProjectTransfer.h"

using namespace velkor;

namespace {

class SilentStatus : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
};

int Chunks(int bytes) { return (bytes + 51) / 52; }

// The same pauses as plain sleeps, without any exchange: what the pauses cost
// on this machine right now (a loaded machine wakes sleepers late).
double SleptPauses(int chunks, int msPerChunk) {
    SilentStatus sleeper;
    return bench::SecondsOf([&] {
        for (int i = 0; i < chunks; ++i) sleeper.Pause(msPerChunk);
    });
}

}  // namespace

int main() {
    bench::HoldStill();
    test::SimProcess sim({"--seed-demo"}, /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    SilentStatus status;
    TDeviceSession session(status);
    DeviceConfig config;
    TDeviceTextCodec codec;
    TScriptedPrompt prompt;
    TProjectViews views;
    TProjectDocument document;
    const TProjectTransferContext context{session, config, codec, prompt, views};

    for (int i = 0; i < MaxBranches; ++i) {
        InsertBranch(document.Project(), i - 1);
        InitBranch(document.Project(), i);
        document.Project().Branches[i].Request_Flow = 100.0 + i;
    }
    prompt.Script(PromptButton::Yes);
    const double writeSeconds = bench::SecondsOf([&] {
        if (!SaveProjectToDevice(context, document).Value()) std::abort();
    });
    const double readSeconds = bench::SecondsOf([&] {
        if (!ReadProjectFromDevice(context, document).Value()) std::abort();
    });
    if (BranchCount(document.Project()) != MaxBranches) std::abort();

    // Read: configuration, header, branches; write: the configuration read,
    // then configuration, header and branches written.
    const double readSlept = SleptPauses(2 + 1 + 2250, 5);
    const double writeSlept = SleptPauses(2, 5) + SleptPauses(2 + 1 + 2250, 15);

    const int branchChunks = Chunks(MaxBranches * int(BranchSize));
    const int configChunks = Chunks(int(DeviceConfig::Size));
    // Save: read the configuration, write it, write the header, the branches.
    const double writePauses = (configChunks * 5 + (configChunks + 1 + branchChunks) * 15) / 1000.0;
    // Read: the configuration, the header, the branches.
    const double readPauses = (configChunks + 1 + branchChunks) * 5 / 1000.0;
    std::printf("branch chunks: %d; required pauses: write %.2f s, read %.2f s\n", branchChunks,
                writePauses, readPauses);
    std::printf("the same pauses slept without exchanges: write %.2f s, read %.2f s\n", writeSlept,
                readSlept);
    bench::Result("project write of 1,500 branches", writeSeconds, "s");
    bench::Result("project read of 1,500 branches", readSeconds, "s");
    bench::Result("project write / required pauses", writeSeconds / writePauses, "", "<=", 1.10);
    bench::Result("project read / required pauses", readSeconds / readPauses, "", "<=", 1.10);
    bench::Result("project write / slept pauses", writeSeconds / writeSlept, "");
    bench::Result("project read / slept pauses", readSeconds / readSlept, "");
    return 0;
}
