/*
 * Declares a USB driver in which several pipes share one opened device. A handle leads through
 * pipes_ to an instance and endpoint, and the instance leads through devices_ to the libusb
 * handle. Handles therefore mean something only to the object that issued them.
 */
#pragma once
// Driver for the real instrument through libusb: VID 0x04D8, PID 0x000C,
// endpoint 1 out and in. Instance i is the i-th matching device attached.

#include <libusb.h>

#include <map>
#include <memory>

#include "link/UsbDriver.h"

namespace velkor {

class TLibusbDriver : public TUsbDriver {
  public:
    static constexpr std::uint16_t VendorId = 0x04D8;
    static constexpr std::uint16_t ProductId = 0x000C;
    static constexpr std::uint8_t EndpointOut = 0x01;
    // Bit 7 marks the direction towards the host; Transfer tests it to word its errors.
    static constexpr std::uint8_t EndpointIn = 0x81;

    // Null when libusb cannot be initialised.
    static std::unique_ptr<TLibusbDriver> Create();
    ~TLibusbDriver() override;

    std::uint32_t GetDeviceCount() override;
    DriverHandle OpenPipe(std::uint32_t instance, PipeDirection direction) override;
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override;
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override;
    void ClosePipe(DriverHandle handle) override;
    std::string LastFailure() const override { return lastFailure_; }

  private:
    struct OpenDevice {
        libusb_device_handle* handle = nullptr;
        int interfaceNumber = 0;
        // Pipes open on this device; at 0 it is closed.
        int users = 0;
    };
    struct Pipe {
        std::uint32_t instance;
        std::uint8_t endpoint;
        // Looked up once at opening, so transfers need not read descriptors again.
        bool interrupt;
    };

    explicit TLibusbDriver(libusb_context* context) : context_(context) {}
    libusb_device* FindInstance(libusb_device** list, std::uint32_t instance) const;
    OpenDevice* Acquire(std::uint32_t instance);
    void Failed(const char* step, int result);
    bool Transfer(DriverHandle handle, std::uint8_t* block, int& transferred,
                  std::uint16_t timeoutMs);

    // Owned by this object and ended by the destructor.
    libusb_context* context_;
    std::map<std::uint32_t, OpenDevice> devices_;
    std::map<DriverHandle, Pipe> pipes_;
    DriverHandle nextHandle_ = 1;
    std::string lastFailure_;
};

}  // namespace velkor
