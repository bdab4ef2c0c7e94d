/*
 * Keeps a count of attached instruments on a thread of its own and tells the handler when the
 * count moves between zero and more. Start makes the libusb context and calls Begin, which takes
 * the first count and then starts one of two loops: HandleEvents, fed by hot-plug callbacks, or
 * Poll, which recounts the list. Both loops end in SetCount, and the destructor stops whichever
 * runs.
 */
#include "link/UsbPresence.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/LibusbDriver.h"
#include "link/UsbInstrument.h"

namespace velkor {

namespace {

class TLibusbPresence final : public TUsbPresence {
  public:
    TLibusbPresence(libusb_context* context, Handler onChange, int pollMs)
        : context_(context), onChange_(std::move(onChange)), pollMs_(pollMs) {}

    // The order matters: stop_ is set under the mutex so that Poll cannot miss the wake-up between
    // its test and its wait, the thread is joined before the callback goes, and the context is
    // closed last because all the rest uses it. The handler must not destroy the watcher, as join
    // would then wait for its own thread.
    ~TLibusbPresence() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (hotplug_) libusb_interrupt_event_handler(context_);
        if (thread_.joinable()) thread_.join();
        if (hotplug_) libusb_hotplug_deregister_callback(context_, callback_);
        libusb_exit(context_);
    }

    bool Present() const override { return count_ > 0; }
    bool UsesHotplug() const override { return hotplug_; }

    void Begin(bool allowHotplug) {
        if (allowHotplug && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
            // With ENUMERATE the instruments already attached arrive here, on
            // this thread, before anyone is told of changes.
            hotplug_ =
                libusb_hotplug_register_callback(
                    context_,
                    LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                    LIBUSB_HOTPLUG_ENUMERATE, TLibusbDriver::VendorId, TLibusbDriver::ProductId,
                    LIBUSB_HOTPLUG_MATCH_ANY, &OnHotplug, this, &callback_) == LIBUSB_SUCCESS;
        }
        if (!hotplug_) count_ = CountInstruments(context_);
        // Raised only after the first count, so that the state at start does not reach the
        // handler.
        telling_ = true;
        thread_ =
            hotplug_ ? std::thread([this] { HandleEvents(); }) : std::thread([this] { Poll(); });
    }

  private:
    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event event,
                                     void* self) {
        auto* watch = static_cast<TLibusbPresence*>(self);
        // Reading and then setting is enough here: registration runs this on the starting thread,
        // and later events come on the watcher's thread, which does not exist before.
        const int count = watch->count_ + (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? 1 : -1);
        watch->SetCount(count < 0 ? 0 : count);
        return 0;  // stay registered
    }

    void SetCount(int count) {
        const bool was = count_.exchange(count) > 0;
        // Going from 1 to 2 instruments tells nothing; going from 1 to 0 calls the handler with
        // false.
        if (telling_ && was != (count > 0)) onChange_(count > 0);
    }

    void HandleEvents() {
        while (!stop_) {
            timeval limit{0, 500000};  // the stop flag is seen also without an interrupt
            libusb_handle_events_timeout_completed(context_, &limit, nullptr);
        }
    }

    void Poll() {
        std::unique_lock lock(mutex_);
        const auto period = std::chrono::milliseconds(pollMs_);
        while (!wake_.wait_for(lock, period, [this] { return stop_.load(); })) {
            // Unlocked while counting and telling, so that a slow handler does not keep the
            // destructor from setting stop_.
            lock.unlock();
            SetCount(CountInstruments(context_));
            lock.lock();
        }
    }

    libusb_context* context_;
    Handler onChange_;
    int pollMs_;
    bool hotplug_ = false;
    libusb_hotplug_callback_handle callback_ = 0;
    std::atomic<int> count_ = 0;
    std::atomic<bool> telling_ = false;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<TUsbPresence> TUsbPresence::Start(Handler onChange, int pollMs, bool allowHotplug) {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return nullptr;
    auto watch = std::make_unique<TLibusbPresence>(context, std::move(onChange), pollMs);
    watch->Begin(allowHotplug);
    return watch;
}

}  // namespace velkor
