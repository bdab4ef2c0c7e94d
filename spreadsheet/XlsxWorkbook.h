#pragma once
// The calculator sheet of an .xlsx or .xlsm workbook: found through the
// workbook part and its relationships, read as a spreadsheet shows its cells
// (shared and inline strings, numbers, booleans, cached formula results) and
// changed cell by cell in memory. Saving rewrites only the sheet's part;
// macros, styles, other sheets and formulas stay as they were stored.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetProtection.h"
#include "spreadsheet/WorkbookError.h"
#include "spreadsheet/ZipPackage.h"

namespace velkor {

class TXlsxWorkbook : public TSheetCells {
  public:
    ~TXlsxWorkbook() override;

    // The sheet of the given name (compared without regard to case) from the
    // package in bytes; nothing, with the error, when it cannot be read.
    static std::unique_ptr<TXlsxWorkbook> Open(const QString& path, const QByteArray& bytes,
                                               const QString& sheetName,
                                               const TWorkbookLimits& limits, TFailure& error);

    TCellValue Cell(int row, int column) const override;

    // The sheet's protection; nothing when the sheet is not protected.
    const std::optional<TSheetProtection>& Protection() const { return protection_; }
    // Lifts the protection when the password matches it (or there is none).
    TFailure Unprotect(const QString& password);

    // Changes in memory; rows and columns must lie in the sheet.
    void SetText(int row, int column, const QString& text);
    void SetNumber(int row, int column, double value);
    void Clear(int row, int column);

    // The package with the changed sheet, marked to be calculated in full
    // when opened (the cached formula results of every worksheet dropped,
    // calcPr's fullCalcOnLoad set, the calculation chain without the cells
    // whose formula was replaced); every other part as it was.
    QByteArray SavedBytes(TFailure& error);
    const QString& SheetPart() const { return sheetPart_; }

  private:
    struct TRowEntry;

    TXlsxWorkbook(const QString& path, const TWorkbookLimits& limits);
    TFailure Load(const QByteArray& bytes, const QString& sheetName);
    TFailure ReadXmlPart(const QString& part, pugi::xml_document& document, bool required,
                         QByteArray& storage, qint64 maxItems) const;
    TFailure ReadStrings(const QString& part);
    TFailure IndexSheet();
    void ReadProtection();
    QString SharedString(qsizetype index) const;
    pugi::xml_node FindCell(int row, int column) const;
    pugi::xml_node CellForWriting(int row, int column);
    pugi::xml_node EmptiedCell(int row, int column);
    void ExtendDimension(int row, int column);
    void HandOnSharedFormula(int row, int column, const pugi::xml_node& formula);
    TFailure UncachedOtherSheets(std::vector<std::pair<QString, QByteArray>>& parts) const;
    QByteArray CalculatedOnLoad() const;
    bool PrunedCalcChain(QByteArray& part) const;
    std::vector<std::pair<QString, QByteArray>> WithoutCalcChain() const;

    QString path_;
    TWorkbookLimits limits_;
    TZipPackage package_;
    QString sheetPart_;
    QString workbookPart_;
    QByteArray workbookXml_;  // as stored, to be changed only where it must
    QString calcChainPart_;
    std::vector<QString> otherSheets_;  // the workbook's other worksheet parts
    QString sheetId_;  // the sheet's number in the workbook, as the calculation chain names it
    std::vector<QString> replacedFormulas_;  // cells whose formula the export replaced
    struct TSharedCell {
        int Row;
        int Column;
        pugi::xml_node Formula;
    };
    // The cells that take a shared formula from its master, by its index.
    std::unordered_map<std::string, std::vector<TSharedCell>> sharedCells_;
    bool sharedIndexed_ = false;
    // The parts' text, parsed in place: the documents point into them.
    QByteArray sheetText_, stringsText_;
    std::unique_ptr<pugi::xml_document> sheet_;
    std::vector<TRowEntry> rows_;         // by row number
    std::vector<QString> sharedStrings_;  // as far as they are kept
    std::optional<TSheetProtection> protection_;
    QString prefix_;  // namespace prefix of the sheet's elements, with ":"
};

}  // namespace velkor
