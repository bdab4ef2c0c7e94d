// Records window speed: ShowRecord of a record of 21,000 samples, the panel,
// the table and both charts filled. Goal: under 150 ms of processor time.
// The same with every page painted is shown beside it, and the wall-clock
// times, which on a busy machine vary with what else runs. Runs offscreen
// unless a display is chosen.

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTabWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "lang/ProgramEvents.h"
#include "records/Records.h"
#include "recordswin/RecordsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "units/Units.h"

using namespace velkor;

namespace {

// A full store: one record of MaxSamples samples, values around a working point.
void FillStore(TRecordStore& store) {
    TZaznam header;
    header.Description = QStringLiteral("Riser  A");
    header.Medium_Index = 2;
    store.AddHeader(header);
    for (int i = 0; i < MaxSamples; ++i) {
        const int seconds = 9 * 3600 + 10 * i;
        store.AddSample({0, QStringLiteral("08.12.2026"),
                         QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600 % 24, 2, 10, QChar('0'))
                             .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                             .arg(seconds % 60, 2, 10, QChar('0')),
                         QString::number(12500.0 + (i % 97) * 13.5, 'f', 6),
                         QString::number(410.0 + (i % 41) * 0.75, 'f', 6)});
    }
    store.SelectRecord(0);
}

struct TTimes {
    std::vector<double> cpu, wall;
};

template <typename F>
void Measure(const bench::TCpuClock& clock, TTimes& times, F&& work) {
    const double cpuBefore = clock.Seconds();
    times.wall.push_back(bench::SecondsOf(work));
    times.cpu.push_back(clock.Seconds() - cpuBefore);
}

void Report(const std::string& measure, const TTimes& times, double goalMs) {
    bench::Result(measure + " (processor)", bench::Median(times.cpu) * 1e3, "ms", "<", goalMs);
    bench::Result(measure + " (wall clock)", bench::Median(times.wall) * 1e3, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    bench::HoldStill();
    const bench::TCpuClock cpu;
    QLocale::setDefault(QLocale(QLocale::Czech));  // a decimal comma, as many users have
    TRecordStore store;
    FillStore(store);
    TUnits units;
    TScriptedPrompt prompt;
    TProgramEvents events;
    TRecordsF win({store, units, prompt, events});
    win.show();
    QCoreApplication::processEvents();

    TTimes shows, painted;
    for (int run = 0; run < 7; ++run) {
        Measure(cpu, shows, [&] { win.ShowRecord(); });
        Measure(cpu, painted, [&] {
            win.ShowRecord();
            for (QWidget* page : {win.TabTable, win.TabPressure, win.TabFlow}) {
                win.PageControl1->setCurrentWidget(page);
                win.repaint();
                QCoreApplication::processEvents();
            }
            win.PageControl1->setCurrentWidget(win.TabTable);
        });
    }
    if (win.ShownRows != MaxSamples) return 1;
    Report("ShowRecord of 21,000 samples", shows, 150);
    Report("ShowRecord of 21,000 samples, every page painted", painted, 1000);
    return 0;
}
