#pragma once
// Reads a finished workbook back before it replaces anything: the writing
// library does not see every failed write to its own temporaries, and a
// workbook with an empty or holed part must not be reported as written.

#include <QString>

namespace velkor {

// The reason the workbook at path cannot be used, or empty when every entry
// opens and inflates to its stated size and checksum, every XML part is well
// formed, and the first sheet holds sheetCells cells.
QString WorkbookDamage(const QString& path, qsizetype sheetCells);

}  // namespace velkor
