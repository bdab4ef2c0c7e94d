#pragma once
// The calculator sheet of a legacy .xls workbook, read through libfreexl.
// Writing an .xls takes LibreOffice: the workbook is converted to .xlsx,
// changed there and converted back.

#include <QString>
#include <memory>

#include "SheetCells.h"
#include "WorkbookError.h"

namespace velkor {

class TOperationHost;

class TXlsWorkbook : public TSheetCells {
  public:
    ~TXlsWorkbook() override;
    static std::unique_ptr<TXlsWorkbook> Open(const QString& path, const QString& sheetName,
                                              TWorkbookError& error);
    TCellValue Cell(int row, int column) const override;

  private:
    TXlsWorkbook() = default;
    const void* handle_ = nullptr;
};

// LibreOffice's program: the given one, else soffice or libreoffice on the
// PATH; empty when there is none.
QString FindOfficeProgram(const QString& given);

// Converts source into the folder with LibreOffice ("xlsx" or "xls"); the
// converted file's path, or the error. The host's turns keep a window alive
// while LibreOffice works, and its stop ends the conversion.
QString ConvertWithOffice(const QString& office, const QString& source, const QString& folder,
                          const QString& format, TOperationHost& host, TWorkbookError& error);

}  // namespace velkor
