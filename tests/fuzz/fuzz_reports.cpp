// The reports on hostile input: a record file of any content, or a project of
// any bytes, gives a report whose every line fits its page, with the pages
// its rows or branches make; a small report is drawn into a PDF as well.
//
// Input: the first byte chooses the report (even: records, from the rest as
// a record file; odd: project, the rest as the project's bytes).

#include <QGuiApplication>
#include <QString>
#include <cstring>
#include <memory>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "output/PrintReport.h"
#include "output/ProjectReport.h"
#include "project/Project.h"
#include "records/RecordFile.h"
#include "records/RecordsReport.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

constexpr qsizetype MaxDrawnLines = 300;

void CheckLines(const TReport& report, int pages) {
    for (const QString& line : report.Lines())
        Check(line.size() <= ReportLineWidth, "every line fits its page", line.left(200));
    Check(report.PageCount() == pages, "the pages the rows make",
          QString::number(report.PageCount()) + " / " + QString::number(pages));
    if (report.Lines().size() > MaxDrawnLines) return;
    const TFailure error =
        PrintReportToPdf(report.Lines(), fuzz::ScratchPath("report.pdf"), TPageMargins{});
    Check(!error.Failed(), "the report draws", TerminalMessage(error));
}

void RecordsReport(const QByteArray& bytes) {
    const QString path = fuzz::ScratchPath("record.r780");
    fuzz::WriteScratchFile(path, bytes);
    TRecordStore store;
    if (ReadRecordFile(store, path).Failed()) return;
    const QList<QStringList> table = RecordTableRows(store, 0, 0);
    TReport report;
    BuildRecordsReport(report, store.CurrentHeader, table);
    CheckLines(report, 1 + int(table.size() - 1) / ReportRowsPerPage);
}

void ProjectReport(const std::uint8_t* data, std::size_t size) {
    static TDeviceTextCodec codec;
    static TValveDatabase valves(codec);
    const auto project = std::make_unique<TProject>();
    std::memcpy(static_cast<void*>(project.get()), data, std::min(size, sizeof(TProject)));
    TReport report;
    BuildProjectReport(report, {*project, codec, valves, 0});
    const int branches = BranchCount(*project);
    CheckLines(report,
               branches == 0 ? 1 : (branches + ReportBranchesPerPage - 1) / ReportBranchesPerPage);
}

}  // namespace

// Fontconfig keeps the fonts it loads for fallback glyphs for the whole run,
// where the leak checker cannot see them: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The font system keeps what it loads first for the whole run: load it
    // here, before inputs are watched for leaks.
    PrintReportToPdf({QStringLiteral("warm")}, fuzz::ScratchPath("warm.pdf"), TPageMargins{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        RecordsReport(fuzz::InputBytes(data + 1, size - 1));
    else
        ProjectReport(data + 1, size - 1);
    return 0;
}
