#pragma once
// The in-process instrument at the pace of full-speed USB: it answers at
// once, where a real exchange takes about a millisecond, so a long read runs
// long enough to be stopped halfway.

#include <QThread>

#include "sim/EmulatorDriver.h"

namespace velkor::test {

class PacedDriver : public sim::TEmulatorDriver {
  public:
    using TEmulatorDriver::TEmulatorDriver;
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override {
        QThread::usleep(1000);
        return TEmulatorDriver::Read(handle, block, bytesRead, timeoutMs);
    }
};

}  // namespace velkor::test
