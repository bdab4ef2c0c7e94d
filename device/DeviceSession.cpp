/*
 * Gives one command at a time a link of its own and turns the way its work ended into a TResult.
 * Run opens the link, ties the host's pauses and event rounds to it, calls the work and closes the
 * link before the closing steps. A stop travels as an OperationStopped exception from those hooks,
 * or from a ProcessEvents call in the work, up to the catch in Run. While a session runs, running_
 * decides which host gets the texts. The connection test at the end is one such work.
 */
#include "device/DeviceSession.h"

#include <QScopeGuard>
#include <exception>

#include "device/FirmwareVersion.h"
#include "lang/FillFormat.h"

namespace velkor {

namespace {

constexpr std::uint32_t Instance = 0;
constexpr std::uint16_t SessionTimeoutMs = 250;

// One static host serves the sessions created without one, which keep its address for as long as
// they live.
TOperationHost& QuietHost() {
    static struct : TOperationHost {
        void ShowStatus(const QString&, StatusKind) override {}
    } quiet;
    return quiet;
}

}  // namespace

TFailure DeviceFailure(DeviceFailureCode code, const QString& cause) {
    return {.Code = code,
            .Path = {},
            .Argument = {},
            .Detail = cause,
            .Text = code == DeviceFailureCode::NotResponding  ? device_text::NotResponding
                    : code == DeviceFailureCode::NotConnected ? device_text::NotConnected
                                                              : device_text::Busy};
}

TDeviceSession::TDeviceSession(TOperationHost& host, Translator translate, DriverFactory driver)
    : defaultHost_(&host), translate_(std::move(translate)), driver_(std::move(driver)) {}

TDeviceSession::TDeviceSession(Translator translate, DriverFactory driver)
    : TDeviceSession(QuietHost(), std::move(translate), std::move(driver)) {}

TResult<> TDeviceSession::Run(TOperationHost& host, const Work& work, const Closing& closing) {
    // Taken in one step: a window's command and a worker's may race for it.
    if (busy_.exchange(true))
        return DeviceFailure(DeviceFailureCode::Busy, QStringLiteral("another session runs"));
    TResult<> result = TDone{};
    {
        // Declared before the link, so it runs after the link is destroyed: busy_ falls only once
        // the old link is gone. It also frees the session when an exception leaves this block.
        const auto idle = qScopeGuard([this] {
            running_ = nullptr;
            busy_ = false;
        });
        running_ = &host;
        TFix64 link;
        if (driver_)
            link.LoadDriver(driver_());
        else
            link.LoadDriver();
        link.Open(Instance);
        // Taken before anything is sent: an instrument unplugged during the
        // work then counts as not responding.
        const std::uint32_t count = link.DeviceCount();
        const auto failure = [count](const QString& cause) {
            return DeviceFailure(
                count != 0 ? DeviceFailureCode::NotResponding : DeviceFailureCode::NotConnected,
                cause);
        };
        link.SetSlaveAddress(frame::AnySlave);
        link.Timeout = SessionTimeoutMs;
        link.BytesRead = 0;
        link.Pause = [this](int ms) {
            // Checked before the wait, so no further pause begins once a stop is requested.
            StopIfRequested();
            Host().Pause(ms);
        };
        link.Waiting = [this] { ProcessEvents(); };
        stopRequested_ = false;
        Show(QString());
        try {
            work(link);
        } catch (const OperationStopped& stop) {
            result = stop;
        } catch (const LinkError& e) {
            result = failure(QString::fromStdString(e.Described()));
        } catch (const std::exception& e) {
            // Errors from outside the link get the same choice of code by the device count. what()
            // is decoded in the local encoding, while the link's own text above is taken as UTF-8.
            result = failure(QString::fromLocal8Bit(e.what()));
        }
        link.Close(Instance);
        stopRequested_ = false;
    }
    // By now busy_ is false and running_ is null, so the closing steps may start another session,
    // and texts they show go to the default host.
    if (closing) closing();
    return result;
}

void TDeviceSession::StopIfRequested() const {
    if (stopRequested_ || Host().StopRequested()) throw OperationStopped{};
}

void TDeviceSession::ProcessEvents() {
    // Events come first, since handling one of them may be what requests the stop.
    Host().ProcessEvents();
    StopIfRequested();
}

void TDeviceSession::Show(const QString& text, StatusKind kind) { Host().ShowStatus(text, kind); }

QString TDeviceSession::Translate(const QString& english) const {
    return translate_ ? translate_(english) : english;
}

QString TDeviceSession::TranslateFormat(const QString& english, const QString& argument) const {
    return FillFormat(Translate(english), argument);
}

namespace {

// With the session's own host when host is null.
TResult<TConnectionTest> Test(TDeviceSession& session, TOperationHost* host, bool readFirmware) {
    TConnectionTest test;
    const auto work = [&](TFix64& link) {
        session.Show(session.TranslateEllipsis(device_text::Sending));
        link.Ping();
        if (readFirmware) test.Firmware = ReadFirmwareVersion(link);
        session.Show(session.Translate(device_text::Connected));
    };
    const TResult<> run = host ? session.Run(*host, work) : session.Run(work);
    // A run that failed or was stopped hands on its own ending, and a firmware version already
    // read is dropped with it.
    if (!run.Ok()) return TResult<TConnectionTest>::EndOf(run);
    return test;
}

}  // namespace

TResult<TConnectionTest> TestConnection(TDeviceSession& session, TOperationHost& host,
                                        bool readFirmware) {
    return Test(session, &host, readFirmware);
}

TResult<TConnectionTest> TestConnection(TDeviceSession& session, bool readFirmware) {
    return Test(session, nullptr, readFirmware);
}

}  // namespace velkor
