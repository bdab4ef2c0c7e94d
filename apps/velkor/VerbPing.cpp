// velkor ping: the connection test ("Test USB") as a device session.

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"

namespace velkor::cli {

namespace {

int Ping(const Args& args) {
    if (!args.empty()) UsageError("ping takes no arguments");
    TTerminalSession t(0);
    return t.Run([](TDeskSession& s) { return s.TestConnection(); }).Session == SessionResult::Done
               ? 0
               : 1;
}

const VerbRegistration registration("ping", "ping                      check the connection", {},
                                    Ping);

}  // namespace

}  // namespace velkor::cli
