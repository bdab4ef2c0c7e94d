// Building the printed reports and printing one: the project report of a
// full project (1500 branches, 150 pages), the table report of a record of
// 21,000 samples (345 pages), both with a translated catalog, and the project
// report printed to a PDF file. Goals: each report built in under 100 ms,
// the PDF in under 2 s.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchSupport.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "output/PrintReport.h"
#include "output/ProjectReport.h"
#include "project/Project.h"
#include "records/Records.h"
#include "records/RecordsReport.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

using namespace velkor;

namespace {

std::unique_ptr<TProject> FullProject(const TDeviceTextCodec& codec) {
    auto project = std::make_unique<TProject>();
    // Reset comes first, so it cannot undo the name and the change stamp set after it.
    ResetProject(*project);
    SetProjectName(*project, codec, "Bench project");
    StampLastChange(*project);
    for (int i = 0; i < MaxBranches; ++i) {
        InitBranch(*project, InsertBranch(*project, i - 1));
        TBranch& branch = project->Branches[static_cast<std::size_t>(i)];
        SetBranchName(branch, codec, QStringLiteral("Riser %1 left").arg(i));
        branch.Valve_Index = static_cast<std::uint16_t>(i % 700);
        branch.Request_Flow = 123.456789 + i;
        branch.Initial_Presetting = 2.5;
        branch.Initial_Flow = 98.7654 * i;
        // Leaves a mix of filled and untouched final values: branch 0 gets neither, branch 1 both,
        // branch 2 only the presetting and branch 3 only the flow.
        if (i % 2) branch.Final_Flow = 130.5 + i;
        if (i % 3) branch.Final_Presetting = 3.75;
    }
    return project;
}

// Sets the header directly and hands over all samples in one call, instead of adding them one by
// one.
void FillRecord(TRecordStore& store) {
    store.CurrentHeader = {"Riser A", "Corlatek", "Clara DN65", "6.00", 0, 0, 20};
    std::vector<TZaznamData> samples;
    samples.reserve(MaxSamples);
    // The index serves as the time in seconds, padded to two digits: sample 3661 reads 01:01:01
    // and the last of 21,000 reads 05:49:59. The two values repeat every 700 and every 90 samples.
    for (int i = 0; i < MaxSamples; ++i)
        samples.push_back({0, QStringLiteral("08.12.2026"),
                           QStringLiteral("%1:%2:%3")
                               .arg(i / 3600 % 24, 2, 10, QChar('0'))
                               .arg(i / 60 % 60, 2, 10, QChar('0'))
                               .arg(i % 60, 2, 10, QChar('0')),
                           QString::number(12500 + i % 700), QString::number(150.25 + i % 90)});
    store.ReplaceSamples(std::move(samples));
}

// The shipped German catalog, copied so that nothing is written beside the sources.
std::unique_ptr<TLanguages> German(const test::TempDir& dir) {
    // The closing slash is needed because file names are appended directly to this string.
    const QString folder = QString::fromStdString(dir.Path().string()) + "/";
    // QFile::copy does not overwrite, which is enough here because the temporary directory is new.
    // The source path is joined at compile time, so VELKOR_SOURCE_DIR has to be a string literal.
    for (const char* name : {"messages.ini", "messages_uk.txt", "messages_de.txt"})
        QFile::copy(QStringLiteral(VELKOR_SOURCE_DIR "/data/language/") + name, folder + name);
    auto languages = std::make_unique<TLanguages>(folder);
    // The order counts: the list is loaded, a language is chosen by its index, and then its
    // catalog is loaded. Without a catalog the reports would not be the translated ones to be
    // measured, so a failure aborts.
    languages->LoadLanguageList();
    languages->SetCurrentLanguage(2);
    if (!languages->LoadCatalog()) std::abort();
    return languages;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object exists, because Qt reads it there; a platform chosen by
    // the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and painting need a QGuiApplication even though no window is opened.
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    test::TempDir dir;
    // Declared after the directory, so the languages are destroyed before the folder they were
    // loaded from.
    const auto languages = German(dir);
    // Kept as a named variable so that the scope lasts until the end of main, covering every
    // report built below.
    const TCatalogScope catalog(*languages);

    TDeviceTextCodec codec;
    TValveDatabase valves(codec);
    // One maker with 200 valves; only the counts are set, and the valve entries stay as
    // constructed.
    valves.ManufacturerTable[0] = 1;
    valves.ManufacturerTable[1] = 200;
    const auto project = FullProject(codec);
    TRecordStore store;
    FillRecord(store);

    // Both reports outlive the loop: the PDF is printed from the project report of the last round,
    // and the line and page counts come from them too.
    TReport projectReport, recordsReport;
    double projectBuild = 1e9, table = 1e9, recordsBuild = 1e9;
    for (int round = 0; round < rounds; ++round) {
        projectBuild = std::min(
            projectBuild, bench::SecondsOf([&] {
                BuildProjectReport(projectReport, {*project, codec, valves, DefaultFlowUnit});
            }));
        // The rows are made in one timed step and used in the next, so the time of the records
        // report does not include formatting its samples.
        QList<QStringList> rows;
        table = std::min(table, bench::SecondsOf([&] {
                             rows = RecordTableRows(store, DefaultPressureUnit, DefaultFlowUnit);
                         }));
        recordsBuild = std::min(recordsBuild, bench::SecondsOf([&] {
                                    BuildRecordsReport(recordsReport, store.CurrentHeader, rows);
                                }));
    }
    const QString pdf = QString::fromStdString((dir / "project.pdf").string());
    double print = 1e9;
    // A fifth of the rounds, but at least one: 10 rounds give 2 prints, and 3 rounds give 1 rather
    // than 0. The PDF therefore exists when its size is read below.
    for (int round = 0; round < std::max(1, rounds / 5); ++round)
        print =
            std::min(print, bench::SecondsOf([&] {
                         // Only the printing is timed here, from lines already built; a failed
                         // print aborts, as its time would mean nothing.
                         if (PrintReportToPdf(projectReport.Lines(), pdf, TPageMargins{}).Failed())
                             std::abort();
                     }));

    std::printf(
        "project report: %lld lines, %d pages; records report: %lld lines, %d pages; "
        "PDF %lld bytes; best of %d rounds\n",
        static_cast<long long>(projectReport.Lines().size()), projectReport.PageCount(),
        static_cast<long long>(recordsReport.Lines().size()), recordsReport.PageCount(),
        static_cast<long long>(QFile(pdf).size()), rounds);
    bench::Result("project report of 1,500 branches", projectBuild * 1e3, "ms", "<", 100);
    bench::Result("records report of 21,000 samples", recordsBuild * 1e3, "ms", "<", 100);
    bench::Result("table rows of 21,000 samples (the records window's)", table * 1e3, "ms");
    // Reported in seconds, unlike the builds above, which are scaled to milliseconds to match
    // their goals.
    bench::Result("project report of 1,500 branches printed to PDF", print, "s", "<", 2);
    return 0;
}
