// The commissioning handover report written to PDF: a full project (1,500
// branches) without records, and a site with 10 records of 2,100 samples
// each. Goals: under 3 s and under 6 s to the file; the second PDF under 5 MB.
// Then record files of 21,000 samples, read as their pages are drawn: the
// peak memory of many is that of one.
// Beside it the commissioning check of 1,500 branches, which runs at every
// confirmed page: goal under 5 ms.

#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "records/RecordFile.h"
#include "tests/handover/HandoverFixture.h"
#include "tests/support/TempDir.h"

using namespace velkor;

namespace {

// Best of the rounds, in seconds, and the size of the file written.
std::pair<double, qint64> Measure(const THandoverInput& input, const QString& pdf, int rounds) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, bench::SecondsOf([&] {
                            if (!WriteHandoverReport(input, pdf).Ok()) std::abort();
                        }));
    return {best, QFile(pdf).size()};
}

// The peak resident size of the process so far, in megabytes.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Record files of 21,000 samples each (one written, then copied).
std::vector<THandoverRecord> RecordFiles(const test::TempDir& dir, int count) {
    const THandoverRecord record = test::SiteRecord(QStringLiteral("Riser"), MaxFileSamples, 2);
    TRecordStore store;
    store.AddHeader(record.Header);
    for (const TZaznamData& sample : record.Samples) store.AddSample(sample);
    store.SelectRecord(0);
    const QString first = QString::fromStdString((dir / "record0.r780").string());
    if (WriteRecordFile(store, first).Failed()) std::abort();
    std::vector<THandoverRecord> files{HandoverRecordFile(first)};
    for (int r = 1; r < count; ++r) {
        const QString copy =
            QString::fromStdString((dir / ("record" + std::to_string(r) + ".r780")).string());
        if (!QFile::copy(first, copy)) std::abort();
        files.push_back(HandoverRecordFile(copy));
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    test::TempDir dir;
    const QString pdf = QString::fromStdString((dir / "handover.pdf").string());

    TDeviceTextCodec codec;
    TValveDatabase valves(codec);
    test::FillValves(valves);

    const auto full = test::SiteProject(codec, MaxBranches);
    THandoverInput branches(*full, codec, valves);
    const auto [branchSeconds, branchBytes] = Measure(branches, pdf, rounds);
    std::printf("1,500 branches: %d pages, %lld bytes\n",
                HandoverPageCount(branches, HandoverPageSize()),
                static_cast<long long>(branchBytes));

    const auto site = test::SiteProject(codec, 36);
    THandoverInput records(*site, codec, valves);
    for (int r = 0; r < 10; ++r)
        records.Records.push_back(test::SiteRecord(QStringLiteral("Riser %1").arg(r + 1), 2100,
                                                   1 + r % 3, 12000 + 900 * r, 300 + 40 * r));
    const auto [recordSeconds, recordBytes] = Measure(records, pdf, rounds);
    std::printf("10 records of 2,100 samples: %d pages, %lld bytes; best of %d rounds\n",
                HandoverPageCount(records, HandoverPageSize()), static_cast<long long>(recordBytes),
                rounds);

    // The check as a confirmed page runs it: every branch judged, then the summary.
    double checkSeconds = 1e9;
    for (int round = 0; round < 50; ++round)
        checkSeconds = std::min(checkSeconds, bench::SecondsOf([&] {
                                    const TCheckSummary summary =
                                        Summarize(CheckProject(*full, TToleranceBand{}));
                                    if (summary.Branches != MaxBranches) std::abort();
                                }));

    // Record files read one at a time as the report draws them: after a
    // report of one of them, the others add nothing to the peak.
    const int files = argc > 2 ? std::atoi(argv[2]) : 20;
    THandoverInput withFiles(*site, codec, valves);
    const std::vector<THandoverRecord> recordFiles = RecordFiles(dir, files);
    withFiles.Records = {recordFiles.front()};
    Measure(withFiles, pdf, 1);
    const double oneFile = PeakMegabytes();
    withFiles.Records = recordFiles;
    const auto [fileSeconds, fileBytes] = Measure(withFiles, pdf, 1);
    const double grown = PeakMegabytes() - oneFile;
    std::printf("%d record files of 21,000 samples: %lld bytes, peak %.0f MB, %.1f MB above one\n",
                files, static_cast<long long>(fileBytes), PeakMegabytes(), grown);

    bench::Result("commissioning check of 1,500 branches", checkSeconds * 1000, "ms", "<", 5);
    bench::Result("handover report of 1,500 branches to PDF", branchSeconds, "s", "<", 3);
    bench::Result("handover report with 10 records of 2,100 samples to PDF", recordSeconds, "s",
                  "<", 6);
    bench::Result("PDF with 10 records of 2,100 samples", recordBytes / 1e6, "MB", "<", 5);
    bench::Result("handover report per record file of 21,000 samples", fileSeconds / files, "s",
                  "<", 0.5);
    bench::Result("peak memory the further record files add", grown, "MB", "<", 20);
    return 0;
}
