#pragma once
// The workbook domain of TFailure: why a calculator workbook could not be read
// or written, a code, the workbook's path and English particulars (what the
// reader found wrong, never the password) in Detail. File failures (a missing
// file, a full disk) stay failures of the file domain. A stop is no failure:
// the exchange throws OperationStopped.

#include <QString>

#include "fileio/Failure.h"

namespace velkor {

enum class WorkbookErrorCode {
    UnknownFormat = 1,  // neither an .xlsx/.xlsm package nor an .xls workbook
    Damaged,            // a part of the workbook cannot be read
    TooLarge,           // a part or the file is beyond what a calculator can hold
    NoCalculatorSheet,
    WrongPassword,    // the sheet's protection does not take SheetPassword
    OutsideSheet,     // the settings name a row or column the sheet cannot have
    NoXlsWriter,      // an .xls workbook, and no LibreOffice to save it
    XlsWriterFailed,  // LibreOffice did not convert the workbook
    NoXlsReader,      // an .xls workbook, and velkor-xls-read cannot be started
};
constexpr FailureDomain DomainOf(WorkbookErrorCode) { return FailureDomain::Workbook; }

// The English text of the code with "%s" where the workbook's name goes.
const char* WorkbookErrorText(WorkbookErrorCode code);

TFailure WorkbookFailure(WorkbookErrorCode code, const QString& path, const QString& detail = {});

// The .xls reader program could not be started: named, with whether it is
// missing, in the failure's reason.
TFailure NoXlsReaderFailure(const QString& path, const QString& reader, const QString& detail);

}  // namespace velkor
