// velkor ping: the connection test ("Test USB") as a device session.

#include <iostream>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "device/DeviceSession.h"

namespace velkor::cli {

namespace {

int Ping(const Args& args) {
    if (!args.empty()) UsageError("ping takes no arguments");
    TTerminalSession t(0);
    // The answer is the result, on stdout; a failure goes to stderr.
    t.FailuresOnly();
    if (!t.Run<TConnectionTest>([](TDeskSession& s, auto follow) {
              return s.TestConnection(follow);
          }).Ok())
        return FailureStatus;
    std::cout << device_text::Connected;
    if (const auto& firmware = t.Session().FirmwareVersion())
        std::cout << " (firmware " << Printable(*firmware) << ")";
    std::cout << std::endl;
    return 0;
}

const VerbRegistration registration("ping", "ping                      check the connection", {},
                                    Ping);

}  // namespace

}  // namespace velkor::cli
