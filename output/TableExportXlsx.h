#pragma once
// The workbook (".xlsx") export of a table of texts.

#include <QString>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "output/TableCells.h"

namespace velkor {

// A workbook with one sheet: the head row bold, number cells (CellNumber) as
// numbers shown with the decimals of their text, every other cell as text
// (a NUL as "?"), columns as wide as their longest text. The finished
// workbook is read back before it replaces the file.
TFailure ExportXlsx(const TTextTable& table, const QString& chosen, const TSaveFault& fault = {});

}  // namespace velkor
