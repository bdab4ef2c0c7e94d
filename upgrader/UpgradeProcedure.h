#pragma once
// The whole upgrade: connect, check the connection, run the script's writing
// and verifying passes, ask the instrument to program its new firmware. Free
// of widgets, so that Velkorflash's window and the command line share it.

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

#include "Fix64usb.h"
#include "UpgradeScript.h"

namespace velkor::upgrade {

namespace procedure_text {
inline constexpr const char* NotConnected = "USB Device not connected.";
inline constexpr const char* NotFound = "USB Device not found.";
inline constexpr const char* Connecting = "Connecting...";
inline constexpr const char* Stopped = "Upgrade stopped";
}  // namespace procedure_text

struct UpgradeResult {
    bool succeeded = false;
    bool programmed = false;  // command 200 was sent
    QString failure;          // the failure's own text, for logs and the command line
};

struct Progress {
    int barPosition = 0;  // 0..100: writing fills the first half, verifying the second
    QString text;
};

class TUpgradeProcedure {
  public:
    static constexpr int ConnectionAttempts = 3;
    static constexpr std::uint16_t TimeoutMs = 250;

    explicit TUpgradeProcedure(QIODevice& script);
    ~TUpgradeProcedure();

    // Runs the upgrade once; every failure comes back in the result. The
    // script is parsed whole before the instrument is opened: a script that
    // does not parse fails with its own text and sends nothing.
    UpgradeResult Run();

    // Progress of the pass that runs now.
    Progress CurrentProgress() const;

    // Hooks. MakeDriver: the driver of each new link (default: chosen by the
    // environment). Status: the status text. Yield: a chance for the window to
    // run, from inside the block transfers. Running: true when the passes
    // start, false when the procedure ends (the progress timer follows it).
    // StopRequested: checked at each chance to run; true ends the upgrade.
    std::function<std::unique_ptr<TUsbDriver>()> MakeDriver;
    std::function<void(const QString&)> Status;
    std::function<void()> Yield;
    std::function<void(bool)> Running;
    std::function<bool()> StopRequested;

  private:
    void Connect(TFix64& link);
    void RunPasses(TFix64& link, UpgradeResult& result);
    void SetStatus(const QString& text);
    // A chance for the window to run; throws when a stop was requested.
    void YieldOrStop();

    QIODevice& script_;
    std::unique_ptr<TUpgradeScript> pass_;
};

}  // namespace velkor::upgrade
