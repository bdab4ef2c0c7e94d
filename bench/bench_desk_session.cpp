// The main window during device work on the session's worker, against a
// velkor-sim process paced like full-speed USB. Goals: while a project of
// 1,500 branches is written, the window's thread never goes more than 30 ms
// without processing its events (the refresh of the tree after the write is
// shown apart); from Cancel to the end of a valve database read under 200 ms.
// Runs offscreen unless a display is chosen.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchSupport.h"
#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "mainwin/MainF.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

using namespace velkor;

namespace {

struct Objects {
    TLanguages languages;
    TCatalogScope catalog{languages};
    TDeviceTextCodec codec;
    TUnits units;
    TValveDatabase valves{codec};
    DeviceConfig config;
    TScriptedPrompt prompt;
    TDeviceSession session;
    TSettings settings;
    TProgramEvents events;
};

// Ticks of a 1 ms timer on the window's thread: the gaps between them are the
// times it processed no events.
class GapWatch {
  public:
    explicit GapWatch(TDeskSession& desk) : desk_(desk) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    double WorstWhileBusy() const { return worstBusy_; }
    double EndGap() const { return endGap_; }
    int Ticks() const { return ticks_; }

  private:
    void Tick() {
        const double now = clock_.nsecsElapsed() / 1e6;
        const double gap = now - last_;
        last_ = now;
        ++ticks_;
        if (desk_.Busy())
            worstBusy_ = std::max(worstBusy_, gap);
        else if (endGap_ < 0)
            endGap_ = gap;  // the turn in which the session took the result in
    }

    TDeskSession& desk_;
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double worstBusy_ = 0;
    double endGap_ = -1;
    int ticks_ = 0;
};

// The window's events flow until the session's operation has ended.
void WaitIdle(const TDeskSession& desk) {
    while (desk.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void FillProject(TMainF& win) {
    TProject& project = test::WritableDocument(win.Desk()).Project();
    for (int i = 0; i < MaxBranches; ++i) {
        InsertBranch(project, i - 1);
        InitBranch(project, i);
        project.Branches[i].Request_Flow = 100.0 + i;
    }
    test::WritableDocument(win.Desk()).Untitled = false;
    test::WritableDocument(win.Desk()).Changed();
    win.RefreshTree();
    win.UpdateCommands();
}

void MeasureWrite(TMainF& win, TScriptedPrompt& prompt) {
    FillProject(win);
    prompt.Script(PromptButton::Yes);  // overwrite
    GapWatch watch(win.Desk());
    QElapsedTimer total;
    total.start();
    watch.Start();
    TResult<> end = TDone{};
    const auto heard = QObject::connect(&win.Desk(), &TDeskSession::OperationEnded, &win,
                                        [&end](const TResult<>& ended) { end = ended; });
    win.actSaveProjectV780Execute();
    WaitIdle(win.Desk());
    QApplication::processEvents();
    watch.Stop();
    QObject::disconnect(heard);
    if (!end.Ok() || win.Document().Modified) std::abort();
    std::printf(
        "write of %d branches: %.1f s, %d ticks; the turn that took the result in: %.1f ms\n",
        MaxBranches, total.elapsed() / 1000.0, watch.Ticks(), watch.EndGap());
    bench::Result("longest time without events during a 1,500-branch write", watch.WorstWhileBusy(),
                  "ms", "<", 30);
    bench::Result("turn that refreshes the window after the write", watch.EndGap(), "ms");
}

void MeasureCancel(TMainF& win) {
    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer sinceCancel;
        auto* once = new QObject(&win);
        QObject::connect(&win.Desk(), &TDeskSession::Progress, once, [&, once](int percent) {
            if (percent < 10 + 10 * run) return;
            sinceCancel.start();
            win.Desk().Cancel();
            delete once;
        });
        TResult<> end = TDone{};
        const auto watch = QObject::connect(&win.Desk(), &TDeskSession::OperationEnded, &win,
                                            [&end](const TResult<>& ended) { end = ended; });
        win.actReadValvesExecute();
        WaitIdle(win.Desk());
        QObject::disconnect(watch);
        if (!end.Stopped()) std::abort();
        ms.push_back(sinceCancel.nsecsElapsed() / 1e6);
    }
    std::printf("Cancel to the end of a valve read: worst of %zu runs %.1f ms\n", ms.size(),
                *std::max_element(ms.begin(), ms.end()));
    bench::Result("Cancel to the end of a valve database read", bench::Median(ms), "ms", "<", 200);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo", "--usb-pacing"},
                         /*logging=*/false);
    test::DeviceEnvironment env("sim:" + sim.SocketPath());
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    Objects o;
    TMainF win(TMainContext{o.languages, o.codec, o.units, o.valves, o.config, o.prompt, o.session,
                            o.settings, o.events, folder + "/bench.ini", folder});
    win.show();
    MeasureCancel(win);
    MeasureWrite(win, o.prompt);
    return 0;
}
