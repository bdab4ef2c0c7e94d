#pragma once
// One device session: create the link, run one command's work, report any
// failure as one status text, close the link, run the closing steps.
//
// The status texts are English and pass through a translator handed in by the
// program's entry point (the message catalog in Velkordesk, nothing in the
// command-line tool), so this folder needs no catalog of its own. The
// decorations ("...", "!", ": ", spaces) are added after translation.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "fileio/Failure.h"
#include "link/Fix64usb.h"
#include "operation/OperationHost.h"

namespace velkor {

// Where a session shows its texts and how it lets its host breathe.
using TDeviceStatus = TOperationHost;

using Translator = std::function<QString(const QString& english)>;
using DriverFactory = std::function<std::unique_ptr<TUsbDriver>()>;

enum class SessionResult {
    Done,     // the work ran to its end (which may be an early, regular end)
    Failed,   // the work threw; the failure status is shown
    Refused,  // another session was running; nothing was done
    Stopped,  // RequestStop ended the work at its next pause or event round
};

namespace device_text {
inline const char* const NotResponding = "Device is not responding";
inline const char* const NotConnected = "Device is not connected";
inline const char* const Sending = "Sending";
inline const char* const Connected = "Device is connected to USB interface";
}  // namespace device_text

// The device domain of TFailure: why a session failed. Its Text is the status
// the session showed ("Device is not responding", shown with "!"), its Detail
// the link's cause behind it, in English, for a terminal line or a window's
// tooltip ("Error CRC: the reply's check byte is ...").
enum class DeviceFailureCode {
    NotResponding = 1,  // an instrument was attached when the session began
    NotConnected,
};
constexpr FailureDomain DomainOf(DeviceFailureCode) { return FailureDomain::Device; }

TFailure DeviceFailure(DeviceFailureCode code, const QString& cause);

// Program-wide: created once by the entry point and handed to every device
// command, so that two commands can never share or replace one link.
class TDeviceSession {
  public:
    using Work = std::function<void(TFix64& link)>;
    using Closing = std::function<void()>;

    // No translator: English. No driver factory: the driver chosen by the
    // environment (VELKOR_DEVICE).
    explicit TDeviceSession(TDeviceStatus& status, Translator translate = {},
                            DriverFactory driver = {});
    // For a program whose windows take turns as the host: until SetStatus,
    // statuses go nowhere.
    explicit TDeviceSession(Translator translate = {}, DriverFactory driver = {});

    // The window that starts a command shows its statuses; refused (false)
    // while a session runs.
    bool SetStatus(TDeviceStatus& status);

    // Runs one session. Refused, without touching anything, while another
    // session runs (a window processing events may try to start one).
    SessionResult Run(const Work& work, const Closing& closing = {});
    bool Busy() const { return busy_; }
    // The failure of the last session that failed; cleared when a session starts.
    const TFailure& LastFailure() const { return lastFailure_; }
    // Called with each failure right after its status was shown (a terminal
    // prints the cause below the status).
    std::function<void(const TFailure&)> FailureShown;
    // For a window that closes during a session: the work ends at its next
    // pause or event round as if the link had failed, but without a failure
    // status; the link is closed and the closing steps run as always.
    void RequestStop() {
        if (busy_) stopRequested_ = true;
    }

    // The status sink and the translated texts, for the works.
    void Show(const QString& text, StatusKind kind = StatusKind::Step);
    // 0..100 of a long read or write, for hosts with a progress bar.
    void ShowProgress(int percent) { status_->ShowProgress(percent); }
    void ProcessEvents();
    QString Translate(const QString& english) const;
    QString TranslateEllipsis(const QString& english) const { return Translate(english) + "..."; }
    QString TranslateBang(const QString& english) const { return Translate(english) + "!"; }
    QString TranslateColon(const QString& english) const { return Translate(english) + ": "; }
    QString TranslateSpaced(const QString& english) const { return " " + Translate(english) + " "; }
    // The translated format with its one "%s" replaced by the argument.
    QString TranslateFormat(const QString& english, const QString& argument) const;

  private:
    TDeviceStatus* status_;
    Translator translate_;
    DriverFactory driver_;
    // Read by the window while the work runs on a worker thread.
    std::atomic<bool> busy_{false};
    std::atomic<bool> stopRequested_{false};
    TFailure lastFailure_;

    void StopIfRequested() const;
    void ShowFailure(std::uint32_t count, const QString& cause);
};

// The "Test USB" command: "Sending...", a connection check, "Device is
// connected to USB interface".
// Given firmware, the instrument's firmware version is read as well (nothing
// when its flash holds no image header).
SessionResult TestConnection(TDeviceSession& session, std::optional<QString>* firmware = nullptr);

}  // namespace velkor
