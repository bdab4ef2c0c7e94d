#pragma once
// Why a calculator workbook could not be read or written: a code, the
// workbook's path and English particulars for the terminal. Windows show
// TranslateFormat(WorkbookErrorText(code), path); file failures (a missing
// file, a full disk) keep their own code in File.

#include <QString>

#include "fileio/FileError.h"

namespace velkor {

enum class WorkbookErrorCode {
    None,
    File,           // the file could not be read or written: see File
    UnknownFormat,  // neither an .xlsx/.xlsm package nor an .xls workbook
    Damaged,        // a part of the workbook cannot be read
    TooLarge,       // a part or the file is beyond what a calculator can hold
    NoCalculatorSheet,
    WrongPassword,    // the sheet's protection does not take SheetPassword
    OutsideSheet,     // the settings name a row or column the sheet cannot have
    NoXlsWriter,      // an .xls workbook, and no LibreOffice to save it
    XlsWriterFailed,  // LibreOffice did not convert the workbook
    Stopped,
};

struct TWorkbookError {
    WorkbookErrorCode Code = WorkbookErrorCode::None;
    QString Path;
    // What the reader found wrong, in English; never holds the password.
    QString Detail;
    TFileError File;
    // On success: what the user should still know (cells that were read as
    // empty), translated, for the status that reports the success.
    QString Note;

    bool Failed() const { return Code != WorkbookErrorCode::None; }
};

TWorkbookError WorkbookFailure(WorkbookErrorCode code, const QString& path,
                               const QString& detail = {});
TWorkbookError WorkbookFileFailure(const TFileError& file);

// The English text of the code with "%s" where the workbook's name goes; for
// File the text of the file error.
const char* WorkbookErrorText(const TWorkbookError& error);
// One English line for the terminal: the text, the path, the detail.
QString EnglishMessage(const TWorkbookError& error);
// The text as the windows show it: translated, the workbook named.
QString TranslatedMessage(const TWorkbookError& error);

}  // namespace velkor
