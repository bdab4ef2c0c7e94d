// velkor ping: the connection test ("Test USB") as a device session.

#include "DeviceSession.h"
#include "TerminalStatus.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

int Ping(const Args& args) {
    if (!args.empty()) UsageError("ping takes no arguments");
    TTerminalStatus status;
    TDeviceSession session(status);
    return TestConnection(session) == SessionResult::Done ? 0 : 1;
}

const VerbRegistration registration("ping", "ping                      check the connection", Ping);

}  // namespace

}  // namespace velkor::cli
