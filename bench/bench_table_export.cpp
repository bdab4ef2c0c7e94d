// Cost of exporting the records table at its largest: 21,000 samples of four
// cells and the head row, to a file in each format. Goal: each format in
// under 200 ms of processor time, the safe save included. The wall-clock time
// (with the wait for the disk) is shown beside it; on a busy machine it
// varies with what else runs.

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchSupport.h"
#include "output/TableExport.h"

using namespace velkor;

namespace {

TTextTable LargestRecordsTable() {
    constexpr int samples = 21000;
    TTextTable table;
    table.reserve(samples + 1);
    table.append({"Date", "Time", "Pressure [kPa]", "Flow [l/h]"});
    for (int i = 0; i < samples; ++i) {
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        table.append({QStringLiteral("05.03.2011"), time,
                      QString::number(12.5 + i % 700 * 0.1, 'f', 1),
                      QString::number(130.25 + i % 900, 'f', 2)});
    }
    return table;
}

struct TFormatRun {
    const char* measure;
    std::function<TFailure(const TTextTable&, const QString&)> write;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::HoldStill();
    const bench::TCpuClock cpu;
    QLocale::setDefault(QLocale(QLocale::German));  // the number test's exchanged tries
    const TTextTable table = LargestRecordsTable();
    const QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("records"));

    const TFormatRun runs[] = {
        {"CSV export of 21,000 rows",
         [](const TTextTable& t, const QString& f) { return ExportCsv(t, f); }},
        {"HTML export of 21,000 rows",
         [](const TTextTable& t, const QString& f) { return ExportHtml(t, f); }},
        {"XLS export of 21,000 rows",
         [](const TTextTable& t, const QString& f) { return ExportXls(t, f, 1250); }},
        {"XLSX export of 21,000 rows",
         [](const TTextTable& t, const QString& f) { return ExportXlsx(t, f); }},
    };
    int failures = 0;
    for (const TFormatRun& run : runs) {
        std::vector<double> seconds;
        std::vector<double> cpuSeconds;
        for (int round = 0; round < 5; ++round) {
            TFailure error;
            const double cpuBefore = cpu.Seconds();
            seconds.push_back(bench::SecondsOf([&] { error = run.write(table, chosen); }));
            cpuSeconds.push_back(cpu.Seconds() - cpuBefore);
            if (error.Failed()) {
                std::printf("%s failed: %s\n", run.measure,
                            TerminalMessage(error).toLocal8Bit().constData());
                ++failures;
                break;
            }
        }
        bench::Result(std::string(run.measure) + " (processor)", bench::Median(cpuSeconds) * 1e3,
                      "ms", "<", 200);
        bench::Result(std::string(run.measure) + " (wall clock)", bench::Median(seconds) * 1e3,
                      "ms");
    }
    return failures == 0 ? 0 : 1;
}
