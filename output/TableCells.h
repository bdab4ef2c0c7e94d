#pragma once
// What every table export shares: the table of texts, the formats and their
// file names, and which cell texts are numbers.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkor {

// Row 0 holds the column heads; each row is written with the cells it has.
using TTextTable = QList<QStringList>;

enum class TableFormat { Csv, Html, Xls, Xlsx };

// The name a chosen file name is written to: the format's extension is kept
// when the file's own name (not a folder above it) holds it in all lower or
// all upper case anywhere, otherwise the lower-case extension is appended (".Csv" gets ".csv"
// behind it; a name with ".xlsx" keeps it for XLS, as it holds ".xls").
QString ExportFileName(const QString& chosen, TableFormat format);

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

}  // namespace velkor
