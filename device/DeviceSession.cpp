#include "device/DeviceSession.h"

#include <QScopeGuard>
#include <exception>

#include "device/FirmwareVersion.h"
#include "lang/FillFormat.h"

namespace velkor {

namespace {

constexpr std::uint32_t Instance = 0;
constexpr std::uint16_t SessionTimeoutMs = 250;

TDeviceStatus& QuietStatus() {
    static struct : TDeviceStatus {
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
            .Text = code == DeviceFailureCode::NotResponding ? device_text::NotResponding
                                                             : device_text::NotConnected};
}

TDeviceSession::TDeviceSession(TDeviceStatus& status, Translator translate, DriverFactory driver)
    : status_(&status), translate_(std::move(translate)), driver_(std::move(driver)) {}

TDeviceSession::TDeviceSession(Translator translate, DriverFactory driver)
    : TDeviceSession(QuietStatus(), std::move(translate), std::move(driver)) {}

bool TDeviceSession::SetStatus(TDeviceStatus& status) {
    if (busy_) return false;
    status_ = &status;
    return true;
}

SessionResult TDeviceSession::Run(const Work& work, const Closing& closing) {
    // Taken in one step: a window's command and a worker's may race for it.
    if (busy_.exchange(true)) return SessionResult::Refused;
    SessionResult result = SessionResult::Done;
    {
        const auto idle = qScopeGuard([this] { busy_ = false; });
        TFix64 link;
        if (driver_)
            link.LoadDriver(driver_());
        else
            link.LoadDriver();
        link.Open(Instance);
        // Taken before anything is sent: an instrument unplugged during the
        // work then counts as not responding.
        const std::uint32_t count = link.DeviceCount();
        link.SetSlaveAddress(frame::AnySlave);
        link.Timeout = SessionTimeoutMs;
        link.BytesRead = 0;
        link.Pause = [this](int ms) {
            StopIfRequested();
            status_->Pause(ms);
        };
        link.Waiting = [this] { ProcessEvents(); };
        stopRequested_ = false;
        lastFailure_ = {};
        Show(QString());
        try {
            work(link);
        } catch (const OperationStopped&) {
            result = SessionResult::Stopped;
        } catch (const LinkError& e) {
            result = SessionResult::Failed;
            ShowFailure(count, QString::fromStdString(e.Described()));
        } catch (const std::exception& e) {
            result = SessionResult::Failed;
            ShowFailure(count, QString::fromLocal8Bit(e.what()));
        }
        link.Close(Instance);
        stopRequested_ = false;
    }
    if (closing) closing();
    return result;
}

// The status chosen by the count taken at the start; the cause beside it.
void TDeviceSession::ShowFailure(std::uint32_t count, const QString& cause) {
    lastFailure_ = DeviceFailure(
        count != 0 ? DeviceFailureCode::NotResponding : DeviceFailureCode::NotConnected, cause);
    Show(TranslateBang(lastFailure_.Text), StatusKind::Failure);
    if (FailureShown) FailureShown(lastFailure_);
}

void TDeviceSession::StopIfRequested() const {
    if (stopRequested_ || status_->StopRequested()) throw OperationStopped{};
}

void TDeviceSession::ProcessEvents() {
    status_->ProcessEvents();
    StopIfRequested();
}

void TDeviceSession::Show(const QString& text, StatusKind kind) { status_->ShowStatus(text, kind); }

QString TDeviceSession::Translate(const QString& english) const {
    return translate_ ? translate_(english) : english;
}

QString TDeviceSession::TranslateFormat(const QString& english, const QString& argument) const {
    return FillFormat(Translate(english), argument);
}

SessionResult TestConnection(TDeviceSession& session, std::optional<QString>* firmware) {
    return session.Run([&session, firmware](TFix64& link) {
        session.Show(session.TranslateEllipsis(device_text::Sending));
        link.Ping();
        if (firmware) *firmware = ReadFirmwareVersion(link);
        session.Show(session.Translate(device_text::Connected));
    });
}

}  // namespace velkor
