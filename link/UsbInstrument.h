#pragma once
// Which attached USB devices are Velkor 10 instruments: the driver and the
// presence watcher must agree on it, so both ask here.

#include <libusb.h>

namespace velkor {

bool IsInstrument(libusb_device* device);

// Instruments attached now; 0 when the device list cannot be read.
int CountInstruments(libusb_context* context);

}  // namespace velkor
