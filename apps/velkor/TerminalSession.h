#pragma once
// The desk session on a terminal, so that the tool's device verbs run the
// window's commands: statuses on standard error, each failure with its cause
// on the line below, questions through the terminal prompt, and Ctrl-C
// cancelling through the session.

#include <QString>
#include <functional>
#include <optional>

#include "apps/velkor/TerminalPrompt.h"
#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/TerminalStatus.h"
#include "device/ValveDatabase.h"
#include "session/DeskSession.h"

namespace velkor::cli {

class TTerminalSession {
  public:
    // language: the instrument's text language (--language). yes: every
    // question is answered Yes. cacheFolder: where the valve cache lives.
    explicit TTerminalSession(int language, bool yes = false, const QString& cacheFolder = {});
    TTerminalSession(const TTerminalSession&) = delete;
    TTerminalSession& operator=(const TTerminalSession&) = delete;

    // No statuses: a verb whose standard output and error are its result alone.
    void Quiet() { quiet_ = true; }
    // Only the failures' statuses: a verb that prints its result on stdout.
    void FailuresOnly() { failuresOnly_ = true; }

    // Starts one command of the session, handing start the follow to pass
    // on; keeps the events flowing until it ended (a loop of its own: there
    // is no window to continue in) and gives its result, a refused start as
    // a failure. Ctrl-C stops reads at once and writes between whole
    // pieces, without a question.
    template <typename R>
    TResult<R> Run(const std::function<bool(TDeskSession&, TFollow<R>)>& start) {
        std::optional<TResult<R>> result;
        const bool started = Await(
            [&] { return start(session_, [&result](const TResult<R>& end) { result = end; }); });
        if (!started || !result)
            return DeviceFailure(DeviceFailureCode::Busy, QStringLiteral("another command runs"));
        return *result;
    }

    TDeskSession& Session() { return session_; }
    TDeviceTextCodec& Codec() { return codec_; }
    TValveDatabase& Valves() { return valves_; }

  private:
    // Starts, then waits until the session is idle again; false when refused.
    bool Await(const std::function<bool()>& start);

    TDeviceTextCodec codec_;
    TValveDatabase valves_{codec_};
    DeviceConfig config_;
    TTerminalPrompt prompt_;
    TTerminalStatus status_;
    TDeviceSession device_;
    TDeskSession session_;
    bool quiet_ = false;
    bool failuresOnly_ = false;
};

}  // namespace velkor::cli
