#pragma once
// The calculator sheet of a legacy .xls workbook. libfreexl, which reads
// .xls, crashes on crafted files, so it runs in a program of its own
// (velkor-xls-read) with a time and a memory limit; whatever that program
// does, a crash, a hang or garbage reads as a damaged workbook here.
// Writing an .xls takes LibreOffice: the workbook is converted to .xlsx,
// changed there and converted back.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/SheetCells.h"
#include "spreadsheet/WorkbookError.h"

namespace velkor {

class TOperationHost;

class TXlsWorkbook : public TSheetCells {
  public:
    // reader: the .xls reader program; empty: velkor-xls-read beside this program.
    // The host's stop ends the reader and throws OperationStopped.
    static std::unique_ptr<TXlsWorkbook> Open(const QString& path, const QString& sheetName,
                                              const TWorkbookLimits& limits, const QString& reader,
                                              TOperationHost& host, TFailure& error);
    TCellValue Cell(int row, int column) const override;

    // The cells in what the reader printed; false for anything but its
    // whole, well-formed output within the limits.
    static std::unique_ptr<TXlsWorkbook> FromReaderOutput(const QByteArray& output,
                                                          const TWorkbookLimits& limits);

  private:
    TXlsWorkbook() = default;
    std::vector<std::pair<qint64, TCellValue>> cells_;  // by row, then column
};

// velkor-xls-read beside the running program.
QString DefaultXlsReader();

// LibreOffice's program: the given one, else soffice or libreoffice on the
// PATH; empty when there is none.
QString FindOfficeProgram(const QString& given);

// Converts source into the folder with LibreOffice ("xlsx" or "xls"); the
// converted file's path, or the error naming source. The host's turns keep a
// window alive while LibreOffice works, the time limit ends the conversion,
// and so does the host's stop, which then throws OperationStopped.
QString ConvertWithOffice(const QString& office, const QString& source, const QString& folder,
                          const QString& format, int timeLimitMs, TOperationHost& host,
                          TFailure& error);

}  // namespace velkor
