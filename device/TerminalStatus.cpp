/*
 * Prints operation statuses and turns interrupt signals into a flag that the running work polls
 * through StopRequested. An open progress line is remembered, so that later output first moves off
 * it.
 */
#include "device/TerminalStatus.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace velkor {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnInterrupt(int) { interrupted = true; }

}  // namespace

void TTerminalStatus::CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // The default action returns after the first delivery, for each signal separately: a SIGTERM
    // after one Ctrl-C still only sets the flag.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TTerminalStatus::Interrupted() { return interrupted; }

TTerminalStatus::TTerminalStatus(std::FILE* out, std::FILE* err, bool logTenths)
    : out_(out), err_(err), interactive_(::isatty(::fileno(out)) != 0), logTenths_(logTenths) {}

TTerminalStatus::~TTerminalStatus() { EndProgressLine(); }

void TTerminalStatus::EndProgressLine() {
    if (!progressShown_) return;
    std::fputs("\n", out_);
    std::fflush(out_);
    progressShown_ = false;
}

void TTerminalStatus::ShowCause(const TFailure& failure) {
    if (failure.Detail.isEmpty()) return;
    std::fprintf(err_, "  %s\n", failure.Detail.toUtf8().constData());
    std::fflush(err_);
}

void TTerminalStatus::ShowStatus(const QString& text, StatusKind kind) {
    if (text.isEmpty()) return;
    const QByteArray line = text.toUtf8();
    if (kind == StatusKind::Progress) {
        if (!interactive_) {
            // Matches "0 %", "30 %" and "100 %" alike; a counter reported twice in a row with the
            // same text is logged once.
            if (!logTenths_ || !text.endsWith(QLatin1String("0 %")) || text == lastLogged_) return;
            lastLogged_ = text;
            std::fprintf(out_, "%s\n", line.constData());
            std::fflush(out_);
            return;
        }
        // Returns to the line's start and erases what a longer previous text would leave to the
        // right.
        std::fprintf(out_, "\r%s\033[K", line.constData());
        std::fflush(out_);
        progressShown_ = true;
        return;
    }
    // Without this, the message would be appended to the progress counter still standing on the
    // line.
    EndProgressLine();
    std::FILE* stream = kind == StatusKind::Failure ? err_ : out_;
    std::fprintf(stream, "%s\n", line.constData());
    std::fflush(stream);
}

}  // namespace velkor
