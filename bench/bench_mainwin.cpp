// Main window speed: rebuilding the project tree of a full project (goal:
// under 100 ms) and start-up to the end of the start sequence with the valve
// cache present (goal: under 1 s). Runs offscreen unless a display is chosen.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "DeviceConfig.h"
#include "DeviceText.h"
#include "Lang.h"
#include "MainF.h"
#include "ProgramEvents.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "Units.h"
#include "ValveDatabase.h"

using namespace velkor;

namespace {

// A database the size of the shipped one: 15 makers of 42 valves.
void WriteCache(const QString& folder, const TDeviceTextCodec& codec) {
    TValveDatabase db(codec);
    constexpr int makers = 15, perMaker = 42;
    db.ManufacturerTable[0] = makers;
    for (int m = 0; m < makers; ++m) {
        db.ManufacturerTable[1 + m] = perMaker;
        codec.EncodeDeviceText(QString("Maker %1").arg(m), db.ManufacturerNames.data() + 16 * m,
                               16);
        for (int v = 0; v < perMaker; ++v) {
            TValve& valve = db.Valves[m * perMaker + v];
            codec.EncodeDeviceText(QString("Valve %1-%2").arg(m).arg(v), valve.Bytes.data(), 16);
            valve.Bytes[TValve::TypOffset] = std::uint8_t(v % 3);
            const float min = 0, max = 6;
            std::memcpy(valve.Bytes.data() + TValve::MinOffset, &min, 4);
            std::memcpy(valve.Bytes.data() + TValve::MaxOffset, &max, 4);
        }
    }
    db.WriteValveCache(folder);
}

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

    TMainContext Context(const QString& folder) {
        return {languages, codec,   units,    valves, config,
                prompt,    session, settings, events, folder + "/bench.ini",
                folder};
    }
};

void Report(const char* what, std::vector<double> seconds, double goal) {
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2] * 1000, worst = seconds.back() * 1000;
    std::printf("%-44s median %8.1f ms  worst %8.1f ms  goal < %.0f ms  %s\n", what, median, worst,
                goal, worst < goal ? "ok" : "SLOW");
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    {
        TDeviceTextCodec codec;
        WriteCache(folder, codec);
    }

    std::vector<double> starts, startsWithTimer;
    for (int run = 0; run < 5; ++run) {
        Objects o;
        starts.push_back(bench::SecondsOf([&] {
            TMainF win(o.Context(folder));
            win.show();
            if (win.TimerStartTimer() != StartOutcome::Ready) std::abort();
        }));
        // The same with the window's own start timer and the event loop.
        Objects p;
        startsWithTimer.push_back(bench::SecondsOf([&] {
            TMainF win(p.Context(folder));
            win.show();
            QEventLoop loop;
            QObject::connect(win.TimerStart, &QTimer::timeout, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            win.TimerStart->start();
            loop.exec();
        }));
    }
    Report("start-up to the end of the start sequence", starts, 1000);
    Report("  the same, with the 100 ms start timer", startsWithTimer, 1000);

    Objects o;
    TMainF win(o.Context(folder));
    win.show();
    win.TimerStartTimer();
    TProject& project = win.Project();
    for (int i = 0; i < MaxBranches; ++i) {
        InsertBranch(project, i - 1);
        InitBranch(project, i);
        SetBranchName(project.Branches[i], o.codec, QString("Branch %1").arg(i));
        project.Branches[i].Valve_Index = std::uint16_t(i % 630);
        project.Branches[i].Request_Flow = 100.0 * i;
        project.Branches[i].Initial_Presetting = 2.5;
    }
    std::vector<double> trees;
    for (int run = 0; run < 10; ++run) {
        trees.push_back(bench::SecondsOf([&] {
            win.RefreshTree();
            QCoreApplication::processEvents();
        }));
    }
    Report("RefreshTree of 1500 branches (with repaint)", trees, 100);
    return 0;
}
