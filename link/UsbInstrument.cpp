/*
 * Recognises an instrument by the vendor and product id in its descriptor and counts the matches
 * in libusb's device list.
 */
#include "link/UsbInstrument.h"

#include "link/LibusbDriver.h"

namespace velkor {

bool IsInstrument(libusb_device* device) {
    libusb_device_descriptor desc{};
    return libusb_get_device_descriptor(device, &desc) == 0 &&
           desc.idVendor == TLibusbDriver::VendorId && desc.idProduct == TLibusbDriver::ProductId;
}

int CountInstruments(libusb_context* context) {
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    int count = 0;
    for (ssize_t i = 0; i < n; ++i)
        if (IsInstrument(list[i])) ++count;
    // A negative n is an error without a list; the 1 also drops each device's reference.
    if (n >= 0) libusb_free_device_list(list, 1);
    return count;
}

}  // namespace velkor
