#pragma once
// Device statuses on a terminal: steps and failures on standard error, which
// leaves standard output to a command's results; progress counters only where
// they can overwrite each other (a terminal), so that logs stay short.

#include <cstdio>

#include "fileio/Failure.h"
#include "operation/OperationHost.h"

namespace velkor {

class TTerminalStatus : public TOperationHost {
  public:
    // logTenths: off a terminal, progress counters that end a tenth ("... 30 %")
    // are printed as lines, for the logs of long runs such as an upgrade.
    explicit TTerminalStatus(std::FILE* out = stderr, std::FILE* err = stderr,
                             bool logTenths = false);
    ~TTerminalStatus() override;
    void ShowStatus(const QString& text, StatusKind kind) override;
    // Prints a failure's cause below its status, indented.
    void ShowCause(const TFailure& failure);
    bool StopRequested() const override { return Interrupted(); }

    // Ctrl-C and SIGTERM end the work at its next turn (at most about 50 ms):
    // the link is closed and nothing is half-written. A second one ends the
    // program at once.
    static void CatchInterrupts();
    static bool Interrupted();

  private:
    void EndProgressLine();

    std::FILE* out_;
    std::FILE* err_;
    bool interactive_;
    bool progressShown_ = false;
    bool logTenths_;
    QString lastLogged_;
};

}  // namespace velkor
