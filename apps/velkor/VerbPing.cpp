// velkor ping: one connection check (command 4) against the instrument.

#include <iostream>

#include "Fix64usb.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

int Ping(const Args& args) {
    if (!args.empty()) UsageError("ping takes no arguments");
    TFix64 link;
    link.LoadDriver();
    link.Open(0);
    const std::uint32_t count = link.DeviceCount();
    link.SetSlaveAddress(254);
    link.Timeout = 250;
    try {
        link.Ping();
    } catch (const LinkError& e) {
        link.Close(0);
        std::cerr << (count ? "Device is not responding!" : "Device is not connected!") << " ("
                  << e.what() << ")\n";
        return 1;
    }
    link.Close(0);
    std::cout << "Device is connected to USB interface\n";
    return 0;
}

const VerbRegistration registration("ping", "ping                      check the connection", Ping);

}  // namespace

}  // namespace velkor::cli
