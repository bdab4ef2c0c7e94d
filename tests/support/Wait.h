#pragma once
// Waits with a deadline: a test that waits for something that never comes
// fails in seconds, saying what it waited for, instead of running into the
// time limit of the whole run. And a gate: a known point where work waits
// until the test has done its part (pressed Cancel, say), so that the test
// never races the work.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace velkor::test {

// Long enough for anything a test waits for on a busy machine.
inline constexpr int WaitMs = 10000;

// Checks done until it holds. On the application's thread its events flow
// meanwhile (queued signals, an operation's end); elsewhere it sleeps.
::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what,
                                     int ms = WaitMs);

// Until an operation runner, a session or a window has no operation running.
template <typename Source>
::testing::AssertionResult Ended(const Source& source, int ms = WaitMs) {
    return WaitUntil([&source] { return !source.Busy(); }, "the operation to end", ms);
}

// Work calls Hold on its own thread; the test waits until Reached, acts,
// and lets the work go on with Release. Shared, so that work still holding
// when a failed test leaves never touches a gate that is gone.
class TGate {
  public:
    // From the work: waits for the release; false when it never came (the
    // work goes on all the same).
    bool Hold(int ms = 2 * WaitMs);
    // From the test: until the work is held here.
    ::testing::AssertionResult Reached(int ms = WaitMs);
    void Release();
    int Holds() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    int holds_ = 0;
    bool open_ = false;
};

}  // namespace velkor::test
