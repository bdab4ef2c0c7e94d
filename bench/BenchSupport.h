#pragma once
// Shared pieces of the benchmark programs: timing, the one result line that
// tools/bench.sh collects, pinning to one core, and bare exchanges of the
// link's own frames on a simulator socket, which link overhead is measured
// against.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/Fix64usb.h"
#include "link/SimSocketDriver.h"

namespace velkor::bench {

template <typename F>
double SecondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints one result as a tab-separated line
//   result <measure> <value> <unit> <goal> <verdict>
// where goal is "<op> <limit>" (op one of <, <=, >=, >) and verdict "ok" or
// "missed"; without a goal both are "-". Every other line a benchmark prints
// is detail for people.
void Result(std::string_view measure, double value, std::string_view unit, std::string_view op,
            double limit);
void Result(std::string_view measure, double value, std::string_view unit);

double Median(std::vector<double> values);
// The interquartile range of values as a percentage of their median.
double SpreadPercent(std::vector<double> values);

// Keeps this process, and every process it starts afterwards, on the core it
// runs on now, at the highest scheduling priority it may take. A reply then
// wakes its reader on the same core: no wake-up latency from another core,
// which varies from run to run. And other work on the machine takes little
// of that core while the benchmark runs, so a loaded machine measures like
// an idle one (without the right to raise the priority, the pinning alone
// remains). Call it before starting a simulator or an echo peer.
void HoldStill();

// CPU time in seconds used so far by this process and by the processes it
// started (the simulator): what a piece of work costs, whatever else the
// machine does meanwhile. Wall-clock time on a busy machine, or in a virtual
// machine whose core the host takes away now and then, varies by more than
// the overheads measured here.
class TCpuClock {
  public:
    TCpuClock();  // after the simulator has started
    double Seconds() const;

  private:
    std::vector<int> children_;
};

template <typename F>
double CpuSecondsOf(const TCpuClock& clock, F&& f) {
    const double start = clock.Seconds();
    f();
    return clock.Seconds() - start;
}

// Forwards to a simulator socket driver that the benchmark keeps, so that bare
// frames can go over the very socket the link uses; while `tape` is set, it
// keeps a copy of every block the link writes.
class TTapDriver : public TUsbDriver {
  public:
    explicit TTapDriver(TSimSocketDriver& inner) : inner_(inner) {}
    std::vector<Frame>* tape = nullptr;

    std::uint32_t GetDeviceCount() override { return inner_.GetDeviceCount(); }
    DriverHandle OpenPipe(std::uint32_t instance, PipeDirection direction) override {
        return inner_.OpenPipe(instance, direction);
    }
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override;
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override {
        return inner_.Read(handle, block, bytesRead, timeoutMs);
    }
    void ClosePipe(DriverHandle handle) override { inner_.ClosePipe(handle); }

  private:
    TSimSocketDriver& inner_;
};

// The request frames that `work` sends through a link to the simulator at
// socketPath (answered as usual), in order.
std::vector<Frame> FramesOf(const std::string& socketPath,
                            const std::function<void(TFix64&)>& work);

// Connects a SOCK_SEQPACKET socket to path; throws when nobody listens.
int ConnectTo(const std::string& socketPath);

// Seconds for the frames sent bare on a connected socket, one after the other:
// send, wait with poll() as the link does, receive. Throws when a reply is
// missing.
double BareExchanges(int socket, const std::vector<Frame>& frames);

// A forked peer that echoes every 64-byte message on a SOCK_SEQPACKET socket:
// the least any peer can take to answer.
class EchoPeer {
  public:
    explicit EchoPeer(std::string socketPath);
    ~EchoPeer();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    int pid_ = -1;
};

}  // namespace velkor::bench
