#pragma once
// The exchange with the balancing calculator workbook: the import builds a
// project from the branch lines of its sheet "QalvixCalc", the export writes
// the measured results of a project into the same sheet. The workbook file is
// read and written directly (.xlsx and .xlsm; .xls read directly, saved
// through LibreOffice).

#include <QString>
#include <functional>
#include <memory>

#include "spreadsheet/SheetCells.h"
#include "spreadsheet/WorkbookError.h"
#include "spreadsheet/WorkbookSettings.h"

namespace velkor {

class TDeviceTextCodec;
class TOperationHost;
class TValveDatabase;
class TXlsxWorkbook;
struct TProject;

inline constexpr char CalculatorSheetName[] = "QalvixCalc";

struct TWorkbookExchange {
    const TWorkbookSettings& Settings;
    const TValveDatabase& Valves;
    const TDeviceTextCodec& Codec;
    TOperationHost& Host;
    TWorkbookLimits Limits = {};
    // LibreOffice's program for saving .xls; empty: soffice on the PATH.
    QString OfficeProgram = {};
    // A conversion by LibreOffice is ended, and the export fails, past this.
    int OfficeTimeLimitMs = 60000;
    // The .xls reader program; empty: velkor-xls-read beside this program.
    QString XlsReader = {};
};

// The value the export writes for a measurement: the number "%4.1f" shows.
double RoundedToOneDecimal(double value);

enum class WorkbookFormat { Package, Legacy, Unknown };
// By the first bytes, whatever the file is named.
WorkbookFormat DetectWorkbookFormat(const QByteArray& head);

// The calculator sheet of the workbook, for reading; an .xls is read by
// xlsReader (empty: velkor-xls-read beside this program).
std::unique_ptr<TSheetCells> OpenCalculatorSheet(const QString& path, const TWorkbookLimits& limits,
                                                 TFailure& error, const QString& xlsReader = {});

// The project name an imported workbook gives: its file name without
// ".xlsx", ".xlsm" and ".xls" (each cut from the end when the name holds it).
QString ImportedProjectName(const QString& fileName);
// The index of the first valve whose name holds the valve text, stepped on
// by the size variant the dimension names ("1/2" or "15": 1, "3/4" or "20":
// 2); 0 when no name holds it.
int FindValve(const TValveDatabase& valves, const QString& valveText, const QString& dimensionText);

// Replaces the project by the workbook's branch lines, locked, only once the
// workbook was read whole; on failure the project stays as it was. A final
// flow or presetting comes from the export's columns where they hold a number
// typed or written there; every other measured value is empty. note, when
// given, receives what the user should still know of a success (cells that
// were read as empty), translated; it is left alone otherwise. Both
// exchanges throw OperationStopped when the host asks them to stop, with the
// project and the workbook as they were.
TFailure ImportWorkbook(const TWorkbookExchange& exchange, const QString& path, TProject& project,
                        QString* note = nullptr);
// Writes valve name, final flow and final presetting of every branch into
// the sheet, after lifting its protection with SheetPassword. The workbook
// is saved only after every cell was set; on failure it stays as it was.
TFailure ExportWorkbook(const TWorkbookExchange& exchange, const TProject& project,
                        const QString& path);

// Opens the calculator sheet for changing, lets edit change it and saves
// the workbook when edit succeeded.
TFailure EditCalculatorSheet(const TWorkbookExchange& exchange, const QString& path,
                             const std::function<TFailure(TXlsxWorkbook&)>& edit);

}  // namespace velkor
