#pragma once
// A device session on the terminal: statuses on standard error, each failure
// with its cause on the line below.

#include "DeviceSession.h"
#include "TerminalStatus.h"

namespace velkor::cli {

struct TTerminalDevice {
    TTerminalStatus status;
    TDeviceSession session{status};

    TTerminalDevice() { status.ShowCausesOf(session); }
    TTerminalDevice(const TTerminalDevice&) = delete;
    TTerminalDevice& operator=(const TTerminalDevice&) = delete;
};

}  // namespace velkor::cli
