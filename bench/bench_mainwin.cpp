// Main window speed: start-up to the end of the start sequence with the valve
// cache present (goal: under 1 s); opening a project file of 1,500 branches to
// a ready window: read, tree, first page shown (goal: under 100 ms); rebuilding
// the tree of a full project (goal: under 100 ms). Runs offscreen unless a
// display is chosen.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "mainwin/MainF.h"
#include "project/ProjectFile.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

using namespace velkor;

namespace {

// A database the size of the shipped one: 15 makers of 42 valves.
void WriteCache(const QString& folder, const TDeviceTextCodec& codec) {
    TValveDatabase db(codec);
    constexpr int makers = 15, perMaker = 42;
    // Entry 0 holds the number of makers and entry 1 + m the valve count of maker m, here 15 and
    // then 42 fifteen times, which makes 630 valves.
    db.ManufacturerTable[0] = makers;
    for (int m = 0; m < makers; ++m) {
        db.ManufacturerTable[1 + m] = perMaker;
        // Maker names are 16-byte slots laid end to end, so the name of maker 3 starts at byte 48.
        codec.EncodeDeviceText(QString("Maker %1").arg(m), db.ManufacturerNames.data() + 16 * m,
                               16);
        for (int v = 0; v < perMaker; ++v) {
            // The valves of all makers share one flat array, in maker order: valve 5 of maker 2 is
            // entry 2 * 42 + 5 = 89.
            TValve& valve = db.Valves[m * perMaker + v];
            codec.EncodeDeviceText(QString("Valve %1-%2").arg(m).arg(v), valve.Bytes.data(), 16);
            valve.Bytes[TValve::TypOffset] = std::uint8_t(v % 3);
            const float min = 0, max = 6;
            // The limits live inside a byte array, so they are copied in as bytes; writing through
            // a float pointer could break the alignment and aliasing rules.
            std::memcpy(valve.Bytes.data() + TValve::MinOffset, &min, 4);
            std::memcpy(valve.Bytes.data() + TValve::MaxOffset, &max, 4);
        }
    }
    db.WriteValveCache(folder);
}

// What one window works with, built anew for each start or file-opening run so that no state in
// memory carries over. The member order matters: the catalog scope is built from the languages and
// the valves from the codec. Declare it before the window, so that it is destroyed after it.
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

// The median is the result; the worst run is shown for people.
void Report(const char* what, const std::vector<double>& seconds, double goalMs) {
    // Needs at least one run, because the maximum of an empty vector cannot be dereferenced.
    std::printf("%s: worst of %zu runs %.1f ms\n", what, seconds.size(),
                1000 * *std::max_element(seconds.begin(), seconds.end()));
    bench::Result(what, 1000 * bench::Median(seconds), "ms", "<", goalMs);
}

// Expects a project without branches: inserting after index i - 1 puts the new branch at i,
// starting from -1. The branch is initialised before its fields are set, so the values given here
// are the ones that stay.
void FillProject(TProject& project, const TDeviceTextCodec& codec) {
    for (int i = 0; i < MaxBranches; ++i) {
        InsertBranch(project, i - 1);
        InitBranch(project, i);
        SetBranchName(project.Branches[i], codec, QString("Branch %1").arg(i));
        // Stays within the 630 valves that WriteCache stores; branch 630 starts again at valve 0.
        project.Branches[i].Valve_Index = std::uint16_t(i % 630);
        project.Branches[i].Request_Flow = 100.0 * i;
        project.Branches[i].Initial_Presetting = 2.5;
    }
}

// From the command to the painted window with the project's first branch.
std::vector<double> OpenProjectFileRuns(const QString& folder, int runs) {
    const QString path = folder + "/bench.proj";
    {
        TDeviceTextCodec codec;
        auto project = std::make_unique<TProject>();
        FillProject(*project, codec);
        // Every run below reads this file, so a failed write ends the program instead of yielding
        // meaningless times.
        if (WriteProjectFile(*project, path, codec).Failed()) std::abort();
    }
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        Objects o;
        TMainF win(o.Context(folder));
        win.show();
        // The start sequence and its pending events are finished before the clock starts, so their
        // cost is not counted as opening the file.
        win.TimerStartTimer();
        QCoreApplication::processEvents();
        // The answer is queued before the command runs, as nobody is there to choose a file.
        o.prompt.Script(std::optional<QString>(path));
        seconds.push_back(bench::SecondsOf([&] {
            win.actOpenPrjFileExecute();
            QCoreApplication::processEvents();
        }));
        // Checked outside the timed part: one prompt and a full project show that the file was
        // really opened; any other outcome would make the time worthless.
        if (o.prompt.Shown().size() != 1 || BranchCount(win.Project()) != MaxBranches) std::abort();
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    {
        TDeviceTextCodec codec;
        WriteCache(folder, codec);
    }

    std::vector<double> starts, startsWithTimer;
    for (int run = 0; run < 7; ++run) {
        Objects o;
        // The window is created and destroyed inside the timed block, so its teardown counts too,
        // while the objects it uses are built beforehand.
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
            // Connected before the start is requested, and queued, so that quit is handled by the
            // running loop; a direct quit before exec would be lost and the loop would wait
            // forever.
            QObject::connect(&win, &TMainF::Started, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            win.StartLater();
            loop.exec();
        }));
    }
    Report("start-up to the end of the start sequence", starts, 1000);
    Report("start-up, with the 100 ms start timer", startsWithTimer, 1000);

    Report("open a 1,500-branch project file to a ready window", OpenProjectFileRuns(folder, 11),
           100);

    Objects o;
    TMainF win(o.Context(folder));
    win.show();
    win.TimerStartTimer();
    // Filled directly in memory, with no file involved, so the runs below time only the tree and
    // its repaint.
    FillProject(test::WritableDocument(win.Desk()).Project(), o.codec);
    constexpr int Runs = 11;
    std::vector<double> trees;
    trees.reserve(Runs);
    for (int run = 0; run < Runs; ++run) {
        trees.push_back(bench::SecondsOf([&] {
            win.RefreshTree();
            QCoreApplication::processEvents();
        }));
    }
    Report("RefreshTree of 1,500 branches (with repaint)", trees, 100);
    return 0;
}
