/*
 * Turns the device choice read from the environment into a driver, or into null.
 */
#include "link/DeviceChoice.h"
#include "link/LibusbDriver.h"
#include "link/SimSocketDriver.h"

namespace velkor {

std::unique_ptr<TUsbDriver> MakeDriverFromEnvironment() {
    const TDeviceChoice choice = DeviceChoiceFromEnvironment();
    switch (choice.Link) {
        case TDeviceChoice::Kind::Simulator:
            return std::make_unique<TSimSocketDriver>(choice.SocketPath);
        case TDeviceChoice::Kind::Usb:
            // Null here too when libusb cannot start, so callers must check either way.
            return TLibusbDriver::Create();
        case TDeviceChoice::Kind::Unknown:
            break;
    }
    return nullptr;  // unknown choice: no driver
}

}  // namespace velkor
