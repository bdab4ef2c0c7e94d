#pragma once
// The whole upgrade: connect, check the connection, run the script's writing
// and verifying passes, ask the instrument to program its new firmware. Free
// of widgets, so that Velkorflash's window and the command line share it.

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

#include "fileio/Failure.h"
#include "link/Fix64usb.h"
#include "operation/OperationHost.h"
#include "upgrader/UpgradeScript.h"

namespace velkor::upgrade {

namespace procedure_text {
inline constexpr const char* NotConnected = "USB Device not connected.";
inline constexpr const char* NotFound = "USB Device not found.";
inline constexpr const char* Connecting = "Connecting...";
inline constexpr const char* Stopped = "Upgrade stopped";
inline constexpr const char* Failed = "Upgrade failed";
}  // namespace procedure_text

// The upgrade domain of TFailure: Text "Upgrade failed", Detail the failure's
// own text (the script's, the link's or one of procedure_text), for logs, the
// command line and the window.
enum class UpgradeFailureCode {
    Script = 1,    // the script does not parse, or the flash does not verify
    NotConnected,  // no instrument to open
    NotFound,      // the instrument did not answer the connection check
    Link,          // the link (or the system) failed while the passes ran
};
constexpr FailureDomain DomainOf(UpgradeFailureCode) { return FailureDomain::Upgrade; }

TFailure UpgradeFailure(UpgradeFailureCode code, const QString& detail);

struct UpgradeResult {
    // MayStop or the host ended it: what the user asked for, no failure.
    bool stopped = false;
    bool programmed = false;  // command 200 was sent
    // An erase or block was sent: unless the upgrade succeeded, the
    // instrument's firmware is incomplete and must be upgraded again.
    bool flashChanged = false;
    TFailure failure;

    bool succeeded() const { return !stopped && !failure.Failed(); }
};

struct Progress {
    int barPosition = 0;  // 0..100: writing fills the first half, verifying the second
    QString text;
};

class TUpgradeProcedure {
  public:
    static constexpr int ConnectionAttempts = 3;
    static constexpr std::uint16_t TimeoutMs = 250;

    // The host sees the statuses, the progress (text and bar) and a turn at
    // every block boundary and while a reply is awaited (a flash erase takes
    // the instrument up to 2.4 s); its StopRequested ends the upgrade there.
    TUpgradeProcedure(QIODevice& script, TOperationHost& host);
    ~TUpgradeProcedure();

    // Runs the upgrade once; every failure comes back in the result. The
    // script is parsed whole before the instrument is opened: a script that
    // does not parse fails with its own text and sends nothing.
    UpgradeResult Run();

    // Progress of the pass that runs now.
    Progress CurrentProgress() const;

    // The driver of each new link; empty: chosen by the environment.
    std::function<std::unique_ptr<TUsbDriver>()> MakeDriver;

    // Asked at every turn until the flash is first changed, then only
    // between whole blocks and erases (flashChanged true); true stops the
    // upgrade there. Empty: only the host's StopRequested stops it.
    std::function<bool(bool flashChanged)> MayStop;

  private:
    void Connect(TFix64& link);
    void RunPasses(TFix64& link, UpgradeResult& result);
    void SetStatus(const QString& text);
    // The host's turn; throws when a stop was requested.
    void YieldOrStop();
    // Before every block and erase: a stop there leaves no block half written.
    void AtBlockBoundary();

    void ShowProgress();

    QIODevice& script_;
    TOperationHost& host_;
    std::unique_ptr<TUpgradeScript> pass_;
    Progress shown_{-1, {}};
    bool flashChanged_ = false;
};

}  // namespace velkor::upgrade
