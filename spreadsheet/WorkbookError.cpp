#include "spreadsheet/WorkbookError.h"

#include "lang/FillFormat.h"
#include "lang/Lang.h"

namespace velkor {

TWorkbookError WorkbookFailure(WorkbookErrorCode code, const QString& path, const QString& detail) {
    return {code, path, detail, {}, {}};
}

TWorkbookError WorkbookFileFailure(const TFileError& file) {
    return {WorkbookErrorCode::File, file.Path, file.Detail, file, {}};
}

const char* WorkbookErrorText(const TWorkbookError& error) {
    switch (error.Code) {
        case WorkbookErrorCode::None:
            return "";
        case WorkbookErrorCode::File:
            return FileErrorText(error.File.Code);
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
        case WorkbookErrorCode::Stopped:
            return "The exchange with %s was stopped. Nothing was changed.";
    }
    return "";
}

QString EnglishMessage(const TWorkbookError& error) {
    if (error.Code == WorkbookErrorCode::File) return EnglishMessage(error.File);
    QString text = FillFormat(QString::fromLatin1(WorkbookErrorText(error)), error.Path);
    if (!error.Detail.isEmpty()) text += QStringLiteral(" (") + error.Detail + u')';
    return text;
}

QString TranslatedMessage(const TWorkbookError& error) {
    if (error.Code == WorkbookErrorCode::File) return TranslateFileError(error.File);
    return TranslateFormat(QString::fromLatin1(WorkbookErrorText(error)), error.Path);
}

}  // namespace velkor
