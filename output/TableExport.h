#pragma once
// Export of a plain table of texts (the records table) to the files other
// programs open: tab-separated text (".csv"), an HTML page, a bare sheet of
// BIFF cell records (".xls") and a workbook (".xlsx"). The writers know
// nothing of what the table means. Every file goes through a safe save: a
// failed export leaves the chosen file as it was.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"

namespace velkor {

// Row 0 holds the column heads; each row is written with the cells it has.
using TTextTable = QList<QStringList>;

enum class TableFormat { Csv, Html, Xls, Xlsx };

// The name a chosen file name is written to: the format's extension is kept
// when the file's own name (not a folder above it) holds it in all lower or
// all upper case anywhere, otherwise the lower-case extension is appended (".Csv" gets ".csv"
// behind it; a name with ".xlsx" keeps it for XLS, as it holds ".xls").
QString ExportFileName(const QString& chosen, TableFormat format);

// The 8-bit (ANSI) code page that goes with a Windows character-set number,
// as the language list gives it per language: 238 → 1250, 204 → 1251, …,
// 1252 for any other.
int AnsiCodePageOfCharset(int charset);
// The code page of the interface language now installed (1252 without one).
int InterfaceCodePage();

// Whether an XLS cell text is a number: in the number format of QLocale(),
// then with "." made ",", then with "," made "."; finite values only.
std::optional<double> CellNumber(const QString& text);

// The same test for many cells under one locale: plain decimals such as
// "-12.5" and texts that no try could read are told apart without the
// locale's parser, which a table of 84,000 cells would otherwise wait for.
class TCellNumberReader {
  public:
    TCellNumberReader();
    std::optional<double> Read(const QString& text) const;

  private:
    QLocale locale_;
    bool plain_ = false;  // ASCII digits, "-", "+", "e", and "." or "," for decimals

    std::optional<double> ReadByLocale(const QString& text) const;
};

// The rows every format writes: the table, and below heads without any row
// one empty row, as the records table shows it.
TTextTable GridRows(const TTextTable& table);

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
// A workbook with one sheet: the head row bold, number cells (CellNumber) as
// numbers shown with the decimals of their text, every other cell as text
// (a NUL as "?"), columns as wide as their longest text. The finished
// workbook is read back before it replaces the file.
TFailure ExportXlsx(const TTextTable& table, const QString& chosen, const TSaveFault& fault = {});

// The writer of a format (XLS with InterfaceCodePage()).
TFailure ExportTable(const TTextTable& table, const QString& chosen, TableFormat format);

}  // namespace velkor
