// The calculator workbook reader on arbitrary bytes: any file either imports,
// or fails with a reason leaving the project as it was, within small limits
// of memory. A workbook that imported is exported into and must then read
// back with the values written and the same branch lines. Input that starts
// with "<" is the calculator sheet's part inside a sound package, so that the
// sheet reader is reached past the package's checksums. Legacy .xls input
// is fuzzed by fuzz_xls_read, through the reader's own process.

#include <QString>
#include <cmath>
#include <cstring>
#include <memory>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/WorkbookExchange.h"
#include "spreadsheet/ZipPackage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

bool SameBytes(const TProject& a, const TProject& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b),
                       sizeof(TProject)) == 0;
}

TValveDatabase& Valves() {
    static TDeviceTextCodec codec;
    static TValveDatabase valves = [] {
        TValveDatabase db(codec);
        db.ManufacturerTable[0] = 1;
        db.ManufacturerTable[1] = 3;
        for (int i = 0; i < 3; ++i)
            codec.EncodeDeviceText(QStringLiteral("KLEX DN%1").arg(10 + 5 * i),
                                   db.Valves[std::size_t(i)].Bytes.data(), int(TValve::NameSize));
        return db;
    }();
    return valves;
}

// The input as the sheet part of the calculator seed.
QByteArray AsSheetPart(const QByteArray& sheet) {
    static const QByteArray seed =
        fuzz::ReadWholeFile(VELKOR_SOURCE_DIR "/tests/fuzz/corpus/workbook/calculator.xlsx");
    TZipPackage package;
    QString detail;
    Check(package.Open(seed, detail), "the calculator seed opens", detail);
    return package.Rewritten({{QStringLiteral("xl/worksheets/sheet2.xml"), sheet}}, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = fuzz::InputBytes(data, size);
    if (bytes.startsWith('<')) bytes = AsSheetPart(bytes);
    if (DetectWorkbookFormat(bytes) == WorkbookFormat::Legacy) return 0;
    const QString path = fuzz::ScratchPath("input.xlsx");
    fuzz::WriteScratchFile(path, bytes);

    TDeviceTextCodec codec;
    TWorkbookSettings settings;
    settings.FirstLine = 2;
    TSilentHost host;
    TWorkbookExchange exchange{settings, Valves(), codec, host};
    exchange.Limits = {
        .MaxFileBytes = 1 << 20, .MaxPartBytes = 4 << 20, .MaxCells = 100000, .MaxSpinCount = 1000};
    static const auto empty = std::make_unique<TProject>();
    auto project = std::make_unique<TProject>(*empty);
    const TFailure read = ImportWorkbook(exchange, path, *project);
    if (read.Failed()) {
        Check(!TerminalMessage(read).isEmpty(), "a failed import says why");
        Check(SameBytes(*project, *empty), "a failed import leaves the project as it was");
        return 0;
    }
    Check(IsLocked(*project), "an imported project is locked");

    for (int i = 0; i < BranchCount(*project); ++i) {
        project->Branches[std::size_t(i)].Final_Flow = 10.0 * i + 0.25;
        project->Branches[std::size_t(i)].Final_Presetting = i % 2 ? NoPresetting : 1.5;
    }
    settings.SheetPassword.clear();
    const TFailure written = ExportWorkbook(exchange, *project, path);
    if (written.Failed()) return 0;  // protected, or the settings' rows beyond the sheet

    TFailure reopened;
    const auto sheet = OpenCalculatorSheet(path, exchange.Limits, reopened);
    Check(sheet != nullptr, "an exported workbook opens again", TerminalMessage(reopened));
    for (int i = 0; i < BranchCount(*project); ++i) {
        const int row = settings.FirstLine + i;
        const TCellValue flow = sheet->Cell(row, settings.ExportFinalFlow);
        const double rounded = RoundedToOneDecimal(10.0 * i + 0.25);
        Check(flow.Type == TCellValue::Kind::Number && flow.Number == rounded,
              "the final flow reads back rounded", flow.Shown());
        Check(sheet->Cell(row, settings.ExportFinalPresetting).Shown() == (i % 2 ? "" : "1.5"),
              "the final presetting reads back");
    }
    auto again = std::make_unique<TProject>(*empty);
    Check(!ImportWorkbook(exchange, path, *again).Failed(), "an exported workbook imports again");
    Check(BranchCount(*again) == BranchCount(*project), "the export keeps the branch lines");
    return 0;
}
