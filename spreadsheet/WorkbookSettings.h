#pragma once
// Columns and rows of the calculator workbook, and the password of its sheet,
// as the settings file's section "XLS" holds them. Read, never written: what
// the user put there stays as it was.

#include <QString>

#include "lang/IniText.h"

namespace velkor {

struct TWorkbookSettings {
    int FirstLine = 10;
    int ImportName1 = 2;
    int ImportName2 = 3;
    int ImportName3 = 4;
    int ImportValve = 18;
    int ImportRequestedFlow = 17;
    int ImportDimension = 20;
    int ExportValve = 21;
    int ExportFinalFlow = 22;
    int ExportFinalPresetting = 23;
    // Lifts the sheet protection; never logged or shown. The default is the
    // calculator's own; the settings file may give another.
    QString SheetPassword = QStringLiteral("PelmoKrantD");
};

// A key that is present sets the import and the export column alike.
TWorkbookSettings ReadWorkbookSettings(const TIniTexts& ini);

}  // namespace velkor
