#pragma once
// Device statuses on a terminal: steps on standard output, failures on
// standard error, progress counters only where they can overwrite each other
// (a terminal), so that logs stay short.

#include <cstdio>

#include "DeviceSession.h"

namespace velkor {

class TTerminalStatus : public TDeviceStatus {
  public:
    TTerminalStatus(std::FILE* out = stdout, std::FILE* err = stderr);
    ~TTerminalStatus() override;
    void ShowStatus(const QString& text, StatusKind kind) override;

  private:
    void EndProgressLine();

    std::FILE* out_;
    std::FILE* err_;
    bool interactive_;
    bool progressShown_ = false;
};

}  // namespace velkor
