#include "apps/velkor/TerminalSession.h"

#include <QEventLoop>
#include <QTimer>

namespace velkor::cli {

namespace {

// How often Ctrl-C is looked for while a command runs.
constexpr int InterruptPollMs = 20;

}  // namespace

TTerminalSession::TTerminalSession(int language, bool yes, const QString& cacheFolder)
    : prompt_(yes, std::cerr), session_({valves_, config_, codec_, prompt_, device_, cacheFolder}) {
    codec_.DeviceLanguage = std::uint16_t(language);
    // The cause of an instrument's failure on the line below its status.
    QObject::connect(&session_, &TDeskSession::DeviceFailed, &session_,
                     [this](const TFailure& failure) { status_.ShowCause(failure); });
    QObject::connect(&session_, &TDeskSession::Status, &session_,
                     [this](const QString& text, StatusKind kind) {
                         if (quiet_ || (failuresOnly_ && kind != StatusKind::Failure)) return;
                         status_.ShowStatus(text, kind);
                     });
}

bool TTerminalSession::Await(const std::function<bool()>& start) {
    QTimer interrupts;
    interrupts.setInterval(InterruptPollMs);
    QObject::connect(&interrupts, &QTimer::timeout, &session_, [this] {
        if (TTerminalStatus::Interrupted()) session_.Cancel(/*confirmed=*/true);
    });
    QEventLoop loop;
    // Queued: the command's follow runs before the loop is left.
    QObject::connect(
        &session_, &TDeskSession::BusyChanged, &loop,
        [&loop](bool busy) {
            if (!busy) loop.quit();
        },
        Qt::QueuedConnection);
    if (!start()) return false;
    interrupts.start();
    loop.exec();
    return true;
}

}  // namespace velkor::cli
