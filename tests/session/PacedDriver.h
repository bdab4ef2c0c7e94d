#pragma once
// The in-process instrument at the pace of full-speed USB: it answers at
// once, where a real exchange takes about a millisecond, so a long read runs
// long enough to be stopped halfway. A test may hold it at a reply.

#include <QThread>
#include <atomic>
#include <memory>

#include "sim/EmulatorDriver.h"
#include "tests/support/Wait.h"

namespace velkor::test {

// Where a test holds the link: the read of reply number At (counted from
// Arm, across every driver the session opens) waits at the gate, so that the
// work is mid-transfer while the test acts.
struct TLinkHold {
    std::shared_ptr<TGate> Gate;
    int At = 0;
    std::atomic<int> Reads{0};

    void Arm(int at) {
        Gate = std::make_shared<TGate>();
        At = at;
        Reads = 0;
    }
    void BeforeRead() {
        if (Gate && ++Reads == At) (void)Gate->Hold();
    }
};

class PacedDriver : public sim::TEmulatorDriver {
  public:
    // paceUs 0: at the in-process instrument's own speed, held only.
    explicit PacedDriver(sim::TEmulator& emulator, std::shared_ptr<TLinkHold> hold = {},
                         unsigned long paceUs = 1000)
        : TEmulatorDriver(emulator), hold_(std::move(hold)), paceUs_(paceUs) {}
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override {
        if (paceUs_ > 0) QThread::usleep(paceUs_);
        if (hold_) hold_->BeforeRead();
        return TEmulatorDriver::Read(handle, block, bytesRead, timeoutMs);
    }

  private:
    std::shared_ptr<TLinkHold> hold_;
    unsigned long paceUs_;
};

}  // namespace velkor::test
