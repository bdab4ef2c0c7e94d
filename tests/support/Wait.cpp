/*
 * Polls a condition against a deadline, and builds on that a gate that parks a working thread. The
 * gate's count and open flag are shared between threads and touched only under its mutex, which
 * the wait in Hold gives up so that Holds and Release can get in.
 */
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

namespace velkor::test {

namespace {

bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what,
                                     int ms) {
    const QDeadlineTimer deadline(ms);
    const bool events = OnApplicationThread();
    // The condition is tested before the deadline, so even a wait of 0 ms checks once.
    while (!done()) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "waited " << ms << " ms for " << what;
        if (events) {
            // A turn of its own, so that work posting nothing still gets looked at.
            QEventLoop turn;
            QTimer::singleShot(5, &turn, &QEventLoop::quit);
            turn.exec();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return ::testing::AssertionSuccess();
}

bool TGate::Hold(int ms) {
    std::unique_lock lock(mutex_);
    // Counted before waiting and never lowered, so Reached also succeeds after the work has moved
    // on.
    ++holds_;
    // The predicate covers spurious wakeups and a Release that came before Hold, which then
    // returns true at once.
    return released_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return open_; });
}

::testing::AssertionResult TGate::Reached(int ms) {
    return WaitUntil([this] { return Holds() > 0; }, "the work to reach its held step", ms);
}

void TGate::Release() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
}

int TGate::Holds() const {
    const std::lock_guard lock(mutex_);
    return holds_;
}

}  // namespace velkor::test
