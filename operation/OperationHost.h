#pragma once
// The one contract of every long operation (device sessions, the upgrade,
// record loading, report building, the workbook exchange): it shows its
// texts and progress to a host, gives the host a turn at least every 200 ms,
// stops when the host asks, and ends with a result of its own kind.

#include <QString>
#include <chrono>
#include <thread>

namespace velkor {

enum class StatusKind {
    Step,      // a step of the work or its result
    Progress,  // a counter that the next status replaces at once
    Failure,   // the operation failed
};

// A window shows the texts in its status bar and processes its pending
// events at each turn; the command-line tool prints them.
class TOperationHost {
  public:
    virtual ~TOperationHost() = default;
    virtual void ShowStatus(const QString& text, StatusKind kind) = 0;
    // 0..100, for hosts with a progress bar.
    virtual void ShowProgress(int /*percent*/) {}
    // The host's turn: between pieces of work and while a reply is awaited.
    virtual void ProcessEvents() {}
    // Waits the operation must keep (pauses between EEPROM chunks).
    virtual void Pause(int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    // Asked at every turn: true ends the operation there (a window closing,
    // a terminal's Ctrl-C).
    virtual bool StopRequested() const { return false; }
};

// A host that shows nothing and never stops: for work whose texts nobody
// reads (a fuzz harness, a benchmark).
class TSilentHost : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
};

// Thrown at a turn once the host asked the operation to stop.
struct OperationStopped {};

}  // namespace velkor
