// velkor ping: the connection test ("Test USB") as a device session.

#include "TerminalDevice.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

int Ping(const Args& args) {
    if (!args.empty()) UsageError("ping takes no arguments");
    TTerminalDevice device;
    return TestConnection(device.session) == SessionResult::Done ? 0 : 1;
}

const VerbRegistration registration("ping", "ping                      check the connection", {},
                                    Ping);

}  // namespace

}  // namespace velkor::cli
