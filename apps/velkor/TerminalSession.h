#pragma once
// The desk session on a terminal, so that the tool's device verbs run the
// window's commands: statuses on standard error, each failure with its cause
// on the line below, questions through the terminal prompt, and Ctrl-C
// cancelling through the session.

#include <QString>
#include <functional>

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

    // Starts one command of the session (false: refused), keeps the events
    // flowing until it ended and gives its outcome. Ctrl-C stops reads at
    // once and writes between whole pieces, without a question.
    const TOperationOutcome& Run(const std::function<bool(TDeskSession&)>& start);

    TDeskSession& Session() { return session_; }
    TDeviceTextCodec& Codec() { return codec_; }
    TValveDatabase& Valves() { return valves_; }

  private:
    TDeviceTextCodec codec_;
    TValveDatabase valves_{codec_};
    DeviceConfig config_;
    TTerminalPrompt prompt_;
    TTerminalStatus status_;
    TDeviceSession device_{status_};
    TDeskSession session_;
    bool quiet_ = false;
    bool failuresOnly_ = false;
};

}  // namespace velkor::cli
