#pragma once
// The cells of the calculator sheet as the exchange reads them, whatever
// the workbook's format, and the limits that keep an untrusted workbook from
// taking unbounded memory or time.

#include <QString>
#include <optional>

namespace velkor {

inline constexpr int SheetRows = 1048576;  // rows and columns a sheet can have
inline constexpr int SheetColumns = 16384;

// Set by what a calculator holds (1,500 branch lines of a few dozen columns,
// a few thousand texts), so that any workbook is read or refused within a
// second and 100 MB.
struct TWorkbookLimits {
    qint64 MaxFileBytes = qint64(32) << 20;
    qint64 MaxPartBytes = qint64(16) << 20;  // one unpacked part of a package
    qint64 MaxCells = 100'000;
    qint64 MaxSharedStrings = 50'000;
    qint64 MaxSpinCount =
        500'000;  // repetitions of a protection's hash (office programs use 100,000)
    // What is kept of a cell's text: the calculator's texts are short, and a
    // longer one is cut, never decoded whole.
    qint64 MaxCellText = 255;
    // The .xls reader program: ended past these.
    int ReaderTimeLimitMs = 10000;
    qint64 ReaderMemoryBytes = qint64(512) << 20;
};

struct TCellValue {
    enum class Kind { Empty, Text, Number, Boolean, Error };
    Kind Type = Kind::Empty;
    QString Text;       // Text and Error
    double Number = 0;  // Number; Boolean as 0 or 1
    // A formula whose result the workbook does not hold (it was never
    // calculated by a spreadsheet program): read as Empty.
    bool Uncalculated = false;
    // The value is a formula's result, not one typed or written in (known
    // for .xlsx and .xlsm; the .xls reader gives values only).
    bool Formula = false;

    // The text a spreadsheet shows for the value: numbers in the locale's
    // format (QLocale()), without group separators.
    QString Shown() const;
};

class TSheetCells {
  public:
    virtual ~TSheetCells() = default;
    // 1-based row and column; a cell outside the sheet is empty.
    virtual TCellValue Cell(int row, int column) const = 0;
};

// "A" for 1, "AA" for 27; empty outside 1..SheetColumns.
QString ColumnName(int column);
// "B12" -> row 12, column 2; nothing for a reference outside the sheet.
struct TCellPosition {
    int Row = 0;
    int Column = 0;
};
std::optional<TCellPosition> ParseCellReference(QStringView reference);

// A formula moved by rows and columns, as a spreadsheet copies it: relative
// cell references shift, absolute ones ("$A$1") stay, texts and function
// names are left alone; a reference moved off the sheet becomes "#REF!".
QString ShiftedFormula(const QString& formula, int rows, int columns);

}  // namespace velkor
