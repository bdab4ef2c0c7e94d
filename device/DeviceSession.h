#pragma once
// One device session: create the link, run one command's work, close the
// link, run the closing steps; a failure comes back as the session's result,
// and the session above it says so.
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
#include "operation/Result.h"

namespace velkor {

using Translator = std::function<QString(const QString& english)>;
using DriverFactory = std::function<std::unique_ptr<TUsbDriver>()>;

namespace device_text {
inline const char* const NotResponding = "Device is not responding";
inline const char* const NotConnected = "Device is not connected";
inline const char* const Busy = "Another device command is running";
inline const char* const Sending = "Sending";
inline const char* const Connected = "Device is connected to USB interface";
}  // namespace device_text

// The device domain of TFailure: why a session failed. Its Text is the status
// shown for it ("Device is not responding", shown with "!"), its Detail the
// link's cause behind it, in English, for a terminal line or a window's
// tooltip ("Error CRC: the reply's check byte is ...").
enum class DeviceFailureCode {
    NotResponding = 1,  // an instrument was attached when the session began
    NotConnected,
    Busy,  // another session was running; nothing was done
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
    explicit TDeviceSession(Translator translate = {}, DriverFactory driver = {});
    // With a host for the sessions run without one of their own.
    explicit TDeviceSession(TOperationHost& host, Translator translate = {},
                            DriverFactory driver = {});

    // Runs one session; its texts, progress and turns go to host. A
    // failure, a stop (the host's or RequestStop) or a refusal (Busy: another
    // session runs, nothing is touched) comes back as the result; the
    // closing steps run after the link was closed, whatever the end.
    TResult<> Run(TOperationHost& host, const Work& work, const Closing& closing = {});
    TResult<> Run(const Work& work, const Closing& closing = {}) {
        return Run(*defaultHost_, work, closing);
    }
    bool Busy() const { return busy_; }
    // The work ends at its next pause or event round, as a stop; the link is
    // closed and the closing steps run as always.
    void RequestStop() {
        if (busy_) stopRequested_ = true;
    }

    // The running session's host (the default one between sessions) and the
    // translated texts, for the works.
    void Show(const QString& text, StatusKind kind = StatusKind::Step);
    // 0..100 of a long read or write, for hosts with a progress bar.
    void ShowProgress(int percent) { Host().ShowProgress(percent); }
    void ProcessEvents();
    QString Translate(const QString& english) const;
    QString TranslateEllipsis(const QString& english) const { return Translate(english) + "..."; }
    QString TranslateBang(const QString& english) const { return Translate(english) + "!"; }
    QString TranslateColon(const QString& english) const { return Translate(english) + ": "; }
    QString TranslateSpaced(const QString& english) const { return " " + Translate(english) + " "; }
    // The translated format with its one "%s" replaced by the argument.
    QString TranslateFormat(const QString& english, const QString& argument) const;

  private:
    TOperationHost* defaultHost_;
    // Only while a session runs, on the thread that runs it.
    TOperationHost* running_ = nullptr;
    Translator translate_;
    DriverFactory driver_;
    // Read by the window while the work runs on a worker thread.
    std::atomic<bool> busy_{false};
    std::atomic<bool> stopRequested_{false};

    TOperationHost& Host() const { return running_ ? *running_ : *defaultHost_; }
    void StopIfRequested() const;
};

// What "Test USB" found: the instrument's firmware version, nothing when
// its flash holds no image header.
struct TConnectionTest {
    std::optional<QString> Firmware;
};

// The "Test USB" command: "Sending...", a connection check, "Device is
// connected to USB interface"; with readFirmware the firmware version too.
TResult<TConnectionTest> TestConnection(TDeviceSession& session, TOperationHost& host,
                                        bool readFirmware);
TResult<TConnectionTest> TestConnection(TDeviceSession& session, bool readFirmware = false);

}  // namespace velkor
