#pragma once
// Which instrument the programs talk to, from VELKOR_DEVICE: unset or "usb"
// the USB instrument, "sim:<socket path>" the simulator; anything else is no
// driver at all.

#include <string>

namespace velkor {

struct TDeviceChoice {
    enum class Kind { Usb, Simulator, Unknown };
    Kind Link = Kind::Usb;
    std::string SocketPath;  // the simulator's
};

TDeviceChoice DeviceChoiceOf(const char* value);
TDeviceChoice DeviceChoiceFromEnvironment();

}  // namespace velkor
