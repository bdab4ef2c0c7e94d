// .xls reading on arbitrary bytes, as the exchange does it: velkor-xls-read
// reads the file in its own process, and whatever it does (libfreexl crashes
// on crafted files) the import either reads the sheet or fails with a reason,
// the project as it was. The same bytes also go to the parser of the
// reader's output, which must take nothing but whole, well-formed output.

#include <QString>
#include <cstring>
#include <memory>

#include "device/ValveDatabase.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/WorkbookExchange.h"
#include "spreadsheet/XlsWorkbook.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::InputBytes(data, size);
    TWorkbookLimits limits;
    limits.MaxCells = 10000;
    // The reader is built with AddressSanitizer here, whose shadow memory no
    // address-space limit leaves room for.
    limits.ReaderMemoryBytes = 0;
    limits.ReaderTimeLimitMs = 5000;
    if (const auto cells = TXlsWorkbook::FromReaderOutput(bytes, limits))
        Check(cells->Cell(0, 0).Type == TCellValue::Kind::Empty, "no cell lies outside the sheet");

    const QString path = fuzz::ScratchPath(QStringLiteral("input.xls"));
    fuzz::WriteScratchFile(path, bytes);
    static TDeviceTextCodec codec;
    static TValveDatabase valves(codec);
    TWorkbookSettings settings;
    TSilentHost host;
    TWorkbookExchange exchange{settings, valves, codec, host};
    exchange.Limits = limits;
    static const auto empty = std::make_unique<TProject>();
    auto project = std::make_unique<TProject>(*empty);
    const TFailure read = ImportWorkbook(exchange, path, *project);
    if (read.Failed()) {
        Check(!TerminalMessage(read).isEmpty(), "a failed import says why");
        Check(std::memcmp(static_cast<const void*>(project.get()),
                          static_cast<const void*>(empty.get()), sizeof(TProject)) == 0,
              "a failed import leaves the project as it was");
        return 0;
    }
    Check(IsLocked(*project), "an imported project is locked");
    return 0;
}
