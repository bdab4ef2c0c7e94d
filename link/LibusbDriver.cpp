/*
 * Reaches attached instruments through libusb's blocking transfers. OpenPipe lets Acquire find,
 * open and claim a device once, then issues numbered pipes that share it under a user count;
 * ClosePipe gives the device back with its last pipe. Write and Read both go through Transfer,
 * which uses the transfer type stored with the pipe. Failures are kept as text in lastFailure_,
 * and an empty text after a failed transfer means that only the time ran out.
 */
#include "link/LibusbDriver.h"

#include "link/UsbInstrument.h"

namespace velkor {

namespace {

// The transfer type of an endpoint comes from the active configuration;
// bulk is assumed when it cannot be read.
bool EndpointIsInterrupt(libusb_device* device, std::uint8_t endpoint, int& interfaceNumber) {
    libusb_config_descriptor* config = nullptr;
    // On failure interfaceNumber is not touched, so the caller's starting value, 0 in Acquire,
    // stays in force.
    if (libusb_get_active_config_descriptor(device, &config) != 0) return false;
    bool interrupt = false;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                if (alt.endpoint[e].bEndpointAddress != endpoint) continue;
                // The low two bits of bmAttributes hold the transfer type; the higher bits must be
                // masked off before comparing.
                interrupt = (alt.endpoint[e].bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                interfaceNumber = alt.bInterfaceNumber;
            }
        }
    }
    // The descriptor belongs to the caller and must be freed, but only after the loops, which hold
    // references into it.
    libusb_free_config_descriptor(config);
    return interrupt;
}

// What a libusb result means for a user at the instrument.
std::string Meaning(int result) {
    switch (result) {
        case LIBUSB_ERROR_NO_DEVICE:
            return "the instrument was unplugged or switched off";
        case LIBUSB_ERROR_ACCESS:
            return "no permission to use the instrument (is the udev rule installed?)";
        case LIBUSB_ERROR_BUSY:
            return "another program holds the instrument";
        case LIBUSB_ERROR_PIPE:
            return "the instrument stalled the transfer";
        case LIBUSB_ERROR_OVERFLOW:
            return "the instrument sent more than a frame";
        default:
            return libusb_strerror(result);
    }
}

}  // namespace

// Builds texts such as "receiving: the instrument was unplugged or switched off
// (LIBUSB_ERROR_NO_DEVICE)".
void TLibusbDriver::Failed(const char* step, int result) {
    lastFailure_ =
        std::string(step) + ": " + Meaning(result) + " (" + libusb_error_name(result) + ")";
}

std::unique_ptr<TLibusbDriver> TLibusbDriver::Create() {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return nullptr;
    // The constructor is private, which rules out std::make_unique. The new object takes over the
    // context.
    return std::unique_ptr<TLibusbDriver>(new TLibusbDriver(context));
}

TLibusbDriver::~TLibusbDriver() {
    // Devices must be closed before libusb_exit ends the context they were opened in.
    for (auto& [instance, dev] : devices_) {
        libusb_release_interface(dev.handle, dev.interfaceNumber);
        libusb_close(dev.handle);
    }
    libusb_exit(context_);
}

std::uint32_t TLibusbDriver::GetDeviceCount() {
    return static_cast<std::uint32_t>(CountInstruments(context_));
}

libusb_device* TLibusbDriver::FindInstance(libusb_device** list, std::uint32_t instance) const {
    std::uint32_t seen = 0;
    // The list ends with a null entry. Only instruments advance the count, so instance 1 is the
    // second instrument, whatever else is plugged in between.
    for (libusb_device** d = list; *d; ++d)
        if (IsInstrument(*d) && seen++ == instance) return *d;
    return nullptr;
}

// Returns the device with its user count raised by one, which a later ClosePipe must take back.
// The pointer stays valid while other devices come and go, because std::map does not move its
// elements.
TLibusbDriver::OpenDevice* TLibusbDriver::Acquire(std::uint32_t instance) {
    if (auto it = devices_.find(instance); it != devices_.end()) {
        ++it->second.users;
        return &it->second;
    }
    libusb_device** list = nullptr;
    if (const ssize_t listed = libusb_get_device_list(context_, &list); listed < 0) {
        Failed("listing the USB devices", static_cast<int>(listed));
        return nullptr;
    }
    OpenDevice dev;
    libusb_device* device = FindInstance(list, instance);
    if (!device) lastFailure_ = "no Velkor 10 (USB 04d8:000c) is attached";
    // Without a device the result is set to 0, so neither branch below runs and the text just
    // stored survives.
    if (const int opened = device ? libusb_open(device, &dev.handle) : 0; opened != 0) {
        Failed("opening the instrument", opened);
        dev.handle = nullptr;
    } else if (device) {
        // Called only for the interface number, which the claim needs; the transfer type is looked
        // up for each pipe in OpenPipe.
        EndpointIsInterrupt(device, EndpointIn, dev.interfaceNumber);
        // Must precede the claim: libusb then detaches a kernel driver bound to the interface
        // while claiming it. The result is ignored, as the claim itself shows whether the
        // interface can be had.
        libusb_set_auto_detach_kernel_driver(dev.handle, 1);
        if (const int claimed = libusb_claim_interface(dev.handle, dev.interfaceNumber);
            claimed != 0) {
            Failed("claiming the instrument", claimed);
            libusb_close(dev.handle);
            dev.handle = nullptr;
        }
    }
    // Drops the list's device references, so it has to wait until the device is opened; an open
    // handle keeps its own reference.
    libusb_free_device_list(list, 1);
    if (!dev.handle) return nullptr;
    dev.users = 1;
    return &devices_.emplace(instance, dev).first->second;
}

DriverHandle TLibusbDriver::OpenPipe(std::uint32_t instance, PipeDirection direction) {
    OpenDevice* dev = Acquire(instance);
    if (!dev) return InvalidHandle;
    lastFailure_.clear();
    const std::uint8_t endpoint = direction == PipeDirection::Receive ? EndpointIn : EndpointOut;
    int ignored = 0;
    const bool interrupt = EndpointIsInterrupt(libusb_get_device(dev->handle), endpoint, ignored);
    // Numbers count up instead of being reused, so a closed handle does not come to mean a newer
    // pipe.
    const DriverHandle handle = nextHandle_++;
    pipes_.emplace(handle, Pipe{instance, endpoint, interrupt});
    return handle;
}

bool TLibusbDriver::Transfer(DriverHandle handle, std::uint8_t* block, int& transferred,
                             std::uint16_t timeoutMs) {
    const auto pipe = pipes_.find(handle);
    if (pipe == pipes_.end()) {
        if (lastFailure_.empty()) lastFailure_ = "the pipe is not open";
        return false;
    }
    // The lookup cannot miss: a device is removed only together with its last pipe.
    libusb_device_handle* dev = devices_.at(pipe->second.instance).handle;
    const auto transfer = pipe->second.interrupt ? libusb_interrupt_transfer : libusb_bulk_transfer;
    // libusb reads a time limit of 0 as "wait for ever"; the link never means that.
    const unsigned int limit = timeoutMs == 0 ? 1u : timeoutMs;
    const int result = transfer(dev, pipe->second.endpoint, block, BlockSize, &transferred, limit);
    // A block that arrived just as the time ran out still counts: the link
    // waits in short slices and must not lose it.
    if (result == 0 || (result == LIBUSB_ERROR_TIMEOUT && transferred == BlockSize)) return true;
    if (result == LIBUSB_ERROR_TIMEOUT)
        lastFailure_.clear();  // silence: only the time ran out
    else
        Failed(pipe->second.endpoint & 0x80 ? "receiving" : "sending", result);
    return false;
}

bool TLibusbDriver::Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) {
    // libusb takes a non-const buffer for both directions, hence the copy.
    std::uint8_t copy[BlockSize];
    std::copy(block, block + BlockSize, copy);
    int sent = 0;
    return Transfer(handle, copy, sent, timeoutMs);
}

bool TLibusbDriver::Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
                         std::uint16_t timeoutMs) {
    int received = 0;
    const bool ok = Transfer(handle, block, received, timeoutMs);
    // Set on failure as well, where it is 0 if nothing arrived.
    bytesRead = static_cast<std::uint32_t>(received);
    return ok;
}

void TLibusbDriver::ClosePipe(DriverHandle handle) {
    const auto pipe = pipes_.find(handle);
    if (pipe == pipes_.end()) return;
    // The device is looked up before the erase, which invalidates the pipe iterator. With both
    // pipes open users goes from 2 to 1 to 0, and only the second close releases the device.
    const auto dev = devices_.find(pipe->second.instance);
    pipes_.erase(pipe);
    if (dev != devices_.end() && --dev->second.users == 0) {
        libusb_release_interface(dev->second.handle, dev->second.interfaceNumber);
        libusb_close(dev->second.handle);
        devices_.erase(dev);
    }
}

}  // namespace velkor
