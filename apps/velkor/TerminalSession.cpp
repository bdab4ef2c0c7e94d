#include "apps/velkor/TerminalSession.h"

#include <QThread>
#include <QTimer>

namespace velkor::cli {

namespace {

// How often Ctrl-C is looked for while a command runs.
constexpr int InterruptPollMs = 20;

}  // namespace

TTerminalSession::TTerminalSession(int language, bool yes, const QString& cacheFolder)
    : prompt_(yes, std::cerr), session_({valves_, config_, codec_, prompt_, device_, cacheFolder}) {
    codec_.DeviceLanguage = std::uint16_t(language);
    status_.ShowCausesOf(device_);
    // The failure comes from the worker while its status is still queued:
    // the cause is queued behind it, so that it stays on the line below.
    device_.FailureShown = [this, print = device_.FailureShown](const TFailure& failure) {
        if (QThread::currentThread() == session_.thread())
            print(failure);
        else
            QMetaObject::invokeMethod(
                &session_, [print, failure] { print(failure); }, Qt::QueuedConnection);
    };
    QObject::connect(&session_, &TDeskSession::Status, &session_,
                     [this](const QString& text, StatusKind kind) {
                         if (quiet_ || (failuresOnly_ && kind != StatusKind::Failure)) return;
                         status_.ShowStatus(text, kind);
                     });
}

const TOperationOutcome& TTerminalSession::Run(const std::function<bool(TDeskSession&)>& start) {
    QTimer interrupts;
    interrupts.setInterval(InterruptPollMs);
    QObject::connect(&interrupts, &QTimer::timeout, &session_, [this] {
        if (TTerminalStatus::Interrupted()) session_.Cancel(/*confirmed=*/true);
    });
    if (start(session_)) {
        interrupts.start();
        session_.WaitForEnd();
    }
    return session_.LastOutcome();
}

}  // namespace velkor::cli
