#pragma once
// Whether a Velkor 10 is plugged in, watched through libusb without opening
// the instrument or sending it anything: hot-plug events where the system
// has them, else the device list once a second. libusb reads the devices'
// descriptors from the system's own records, not from the devices.

#include <functional>
#include <memory>

namespace velkor {

class TUsbPresence {
  public:
    // Called on the watcher's own thread with the new state, at every change.
    using Handler = std::function<void(bool present)>;

    // Null when libusb cannot be initialised. The state at start is in
    // Present() when this returns; the handler sees only later changes.
    // Without hot-plug (or with allowHotplug false) the list is read every
    // pollMs milliseconds.
    static std::unique_ptr<TUsbPresence> Start(Handler onChange, int pollMs = 1000,
                                               bool allowHotplug = true);
    // Stops the watcher's thread; the handler is not called after this.
    virtual ~TUsbPresence() = default;

    virtual bool Present() const = 0;
    virtual bool UsesHotplug() const = 0;
};

}  // namespace velkor
