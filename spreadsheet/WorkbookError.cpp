/*
 * Builds the failure records of the workbook domain. A code selects an English template, which is
 * stored together with the workbook's path and the detail; the "%s" stays in the text, so no name
 * is inserted here. The failure for an .xls reader that does not start extends the general record
 * with the reader and a reason.
 */
#include "spreadsheet/WorkbookError.h"

#include <QFileInfo>

namespace velkor {

const char* WorkbookErrorText(WorkbookErrorCode code) {
    switch (code) {
        case WorkbookErrorCode::UnknownFormat:
            return "%s is not an Excel workbook (.xlsx, .xlsm or .xls)";
        case WorkbookErrorCode::Damaged:
            return "The workbook %s is damaged and cannot be read";
        case WorkbookErrorCode::TooLarge:
            return "The workbook %s is too large to be a calculator";
        case WorkbookErrorCode::NoCalculatorSheet:
            return "The workbook %s has no sheet QalvixCalc";
        case WorkbookErrorCode::WrongPassword:
            return "The sheet QalvixCalc of %s is protected with another password. The "
                   "workbook was not changed.";
        case WorkbookErrorCode::OutsideSheet:
            return "The rows or columns of the XLS settings lie outside the sheet of %s";
        case WorkbookErrorCode::NoXlsWriter:
            return "%s is an .xls workbook, which only LibreOffice can save. Install "
                   "LibreOffice Calc or save the workbook as .xlsx. The workbook was not changed.";
        case WorkbookErrorCode::XlsWriterFailed:
            return "LibreOffice could not save %s. The workbook was not changed.";
        case WorkbookErrorCode::NoXlsReader:
            return "%s is an .xls workbook, and the program that reads .xls workbooks cannot be "
                   "started";
    }
    // Reached for a value outside the enumerators; the switch has no default, so compilers can
    // warn about a new code without a text.
    return "";
}

TFailure WorkbookFailure(WorkbookErrorCode code, const QString& path, const QString& detail) {
    return {.Code = code,
            .Path = path,
            .Argument = {},
            .Detail = detail,
            .Text = WorkbookErrorText(code)};
}

TFailure NoXlsReaderFailure(const QString& path, const QString& reader, const QString& detail) {
    TFailure failure = WorkbookFailure(WorkbookErrorCode::NoXlsReader, path, detail);
    failure.Argument = reader;
    // A path that exists, even as a directory or without execute permission, gives "cannot be
    // run"; "is missing" means nothing was found there at this moment.
    failure.Reason = QFileInfo::exists(reader) ? "%s cannot be run" : "%s is missing";
    return failure;
}

}  // namespace velkor
