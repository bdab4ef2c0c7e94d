#pragma once
// Export of a plain table of texts (the records table) to the files other
// programs open: tab-separated text (".csv"), an HTML page, a bare sheet of
// BIFF cell records (".xls") and a workbook (".xlsx"). The writers know
// nothing of what the table means. Every file goes through a safe save: a
// failed export leaves the chosen file as it was.

#include <QByteArray>
#include <QString>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "output/TableCells.h"
#include "output/TableExportXlsx.h"

namespace velkor {

// The 8-bit (ANSI) code page that goes with a Windows character-set number,
// as the language list gives it per language: 238 → 1250, 204 → 1251, …,
// 1252 for any other.
int AnsiCodePageOfCharset(int charset);
// The code page of the interface language now installed (1252 without one).
int InterfaceCodePage();

// The file bytes of each format, for the writers below and for tests. HTML
// cells have &, <, >, " and ' as entities; XLS starts with the code page's
// CODEPAGE record, and a character the code page lacks (or a NUL) is "?".
QByteArray CsvBytes(const TTextTable& table);
QByteArray HtmlBytes(const TTextTable& table);
QByteArray XlsBytes(const TTextTable& table, int codePage);

// Each writer applies ExportFileName; TFailure::Path names the final file,
// on success too. With append, the CSV rows go behind the bytes the file already has.
TFailure ExportCsv(const TTextTable& table, const QString& chosen, bool append = false,
                   const TSaveFault& fault = {});
TFailure ExportHtml(const TTextTable& table, const QString& chosen, const TSaveFault& fault = {});
TFailure ExportXls(const TTextTable& table, const QString& chosen, int codePage,
                   const TSaveFault& fault = {});

// The writer of a format (XLS with InterfaceCodePage()).
TFailure ExportTable(const TTextTable& table, const QString& chosen, TableFormat format);

}  // namespace velkor
