#include "spreadsheet/WorkbookExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "device/ValveDatabase.h"
#include "fileio/SafeSave.h"
#include "fileio/TempNames.h"
#include "lang/Lang.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/XlsWorkbook.h"
#include "spreadsheet/XlsxWorkbook.h"

namespace velkor {

namespace {

const QString SheetName = QString::fromLatin1(CalculatorSheetName);

QByteArray ReadWorkbookBytes(const QString& path, const TWorkbookLimits& limits, TFailure& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = ReadFailure(path, file.errorString());
        return {};
    }
    if (file.size() > limits.MaxFileBytes) {
        error = WorkbookFailure(WorkbookErrorCode::TooLarge, path,
                                QStringLiteral("more than %1 bytes").arg(limits.MaxFileBytes));
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = ReadFailure(path, file.errorString());
        return {};
    }
    error = {};
    return bytes;
}

// Outer blanks and control characters off, as the valve texts are compared.
QString TrimControls(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= u' ') ++first;
    while (last > first && text[last - 1].unicode() <= u' ') --last;
    return text.mid(first, last - first);
}

class TQuietHost : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
};

std::unique_ptr<TSheetCells> OpenSheet(const QString& path, const TWorkbookLimits& limits,
                                       const QString& xlsReader, TOperationHost& host,
                                       TFailure& error) {
    const QByteArray bytes = ReadWorkbookBytes(path, limits, error);
    if (error.Failed()) return nullptr;
    switch (DetectWorkbookFormat(bytes)) {
        case WorkbookFormat::Package:
            return TXlsxWorkbook::Open(path, bytes, SheetName, limits, error);
        case WorkbookFormat::Legacy:
            return TXlsWorkbook::Open(path, SheetName, limits, xlsReader, host, error);
        case WorkbookFormat::Unknown:
            break;
    }
    error = WorkbookFailure(WorkbookErrorCode::UnknownFormat, path);
    return nullptr;
}

// Reads the cells of the branch lines and notes those holding a formula
// whose result the workbook does not keep (a workbook written by a program
// that does not calculate): they read as empty.
struct TLineReader {
    const TSheetCells& Sheet;
    QStringList Uncalculated = {};

    TCellValue Cell(qint64 row, int column) {
        TCellValue cell = Raw(row, column);
        if (cell.Uncalculated) Uncalculated << ColumnName(column) + QString::number(row);
        return cell;
    }
    QString Shown(qint64 row, int column) { return Cell(row, column).Shown(); }

    // A number cell as it is; a text converted with the locale, 0 when it is no number.
    double RequestedFlow(qint64 row, int column) {
        const TCellValue cell = Cell(row, column);
        if (cell.Type == TCellValue::Kind::Number) return cell.Number;
        return NumberText(cell.Shown(), QLocale()).value_or(0);
    }

    // What the export wrote back, or a value typed in: a number, or a text
    // holding one (with a decimal point, as older exports wrote it, or the
    // locale's). An empty cell, any other text, a formula's result and the
    // no-value mark of older exports were never measured: none.
    double Measured(qint64 row, int column, double none) {
        const TCellValue cell = Raw(row, column);
        if (cell.Formula) return none;
        std::optional<double> value;
        if (cell.Type == TCellValue::Kind::Number) value = cell.Number;
        if (cell.Type == TCellValue::Kind::Text)
            if (value = NumberText(cell.Text, QLocale::c()); !value)
                value = NumberText(cell.Text, QLocale());
        return value && std::isfinite(*value) && *value != none ? *value : none;
    }

  private:
    TCellValue Raw(qint64 row, int column) const {
        return row < 1 || row > SheetRows ? TCellValue{} : Sheet.Cell(int(row), column);
    }
    static std::optional<double> NumberText(const QString& text, QLocale locale) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = locale.toDouble(text.trimmed(), &ok);
        return ok ? std::optional(value) : std::nullopt;
    }
};

void ReadBranch(const TWorkbookExchange& exchange, TLineReader& sheet, qint64 row,
                TBranch& branch) {
    const TWorkbookSettings& s = exchange.Settings;
    const QString name = sheet.Shown(row, s.ImportName1) + u'-' + sheet.Shown(row, s.ImportName2) +
                         u'-' + sheet.Shown(row, s.ImportName3);
    SetBranchName(branch, exchange.Codec, name);
    branch.Reserved = 0;
    branch.Valve_Index = std::uint16_t(FindValve(exchange.Valves, sheet.Shown(row, s.ImportValve),
                                                 sheet.Shown(row, s.ImportDimension)));
    branch.Valve_Chksm = 0;
    branch.Request_Flow = sheet.RequestedFlow(row, s.ImportRequestedFlow);
    branch.Initial_Presetting = 1.0;
    // Nothing the workbook does not hold is made up: a 0 here would read as
    // a measured flow of nothing, "too low" for every branch.
    branch.Initial_Pressure = NoValue;
    branch.Initial_Flow = NoValue;
    branch.Final_Pressure = NoValue;
    branch.Final_Presetting = sheet.Measured(row, s.ExportFinalPresetting, NoPresetting);
    branch.Final_Flow = sheet.Measured(row, s.ExportFinalFlow, NoValue);
}

// "B10, B11, C12 and 4 more".
QString CellList(const QStringList& cells) {
    constexpr int Named = 8;
    QString list = cells.mid(0, Named).join(QStringLiteral(", "));
    if (cells.size() > Named) list += QStringLiteral(" and %1 more").arg(cells.size() - Named);
    return list;
}

// A stop is no failure of the workbook: the operation ends there.
void ShowStep(TOperationHost& host, const char* step, int line) {
    host.ShowStatus(Translate(step) + u':' + QString::number(line), StatusKind::Progress);
    if (host.StopRequested()) throw OperationStopped{};
}

bool InSheet(qint64 row, int column) {
    return row >= 1 && row <= SheetRows && column >= 1 && column <= SheetColumns;
}

// A measured value rounded to one decimal, as a number the calculator's
// formulas can use; no measurement leaves the cell empty.
void WriteMeasured(TXlsxWorkbook& sheet, int row, int column, double value, double none) {
    if (value == none || !std::isfinite(value))
        sheet.Clear(row, column);
    else
        sheet.SetNumber(row, column, RoundedToOneDecimal(value));
}

TFailure EditPackage(const TWorkbookExchange& exchange, const QString& path,
                     const QByteArray& bytes, const std::function<TFailure(TXlsxWorkbook&)>& edit,
                     QByteArray& saved) {
    TFailure error;
    const auto workbook = TXlsxWorkbook::Open(path, bytes, SheetName, exchange.Limits, error);
    if (!workbook) return error;
    if (error = edit(*workbook); error.Failed()) return error;
    saved = workbook->SavedBytes(error);
    return error;
}

// .xls: converted to .xlsx by LibreOffice, changed there, converted back.
TFailure EditLegacy(const TWorkbookExchange& exchange, const QString& path,
                    const std::function<TFailure(TXlsxWorkbook&)>& edit) {
    const QString office = FindOfficeProgram(exchange.OfficeProgram);
    if (office.isEmpty()) return WorkbookFailure(WorkbookErrorCode::NoXlsWriter, path);
    TFailure error;
    // Read first by our own reader: a workbook it cannot read is not handed on.
    if (!TXlsWorkbook::Open(path, SheetName, exchange.Limits, exchange.XlsReader, exchange.Host,
                            error))
        return error;
    // Named so that one a killed run left behind (LibreOffice's profile among
    // it) is known and removed at a later start.
    const QTemporaryDir temp(TempFolderTemplate(XlsTempPrefix));
    if (!temp.isValid())
        return WorkbookFailure(WorkbookErrorCode::XlsWriterFailed, path, temp.errorString());
    const QString asPackage =
        ConvertWithOffice(office, path, temp.filePath("to"), QStringLiteral("xlsx"),
                          exchange.OfficeTimeLimitMs, exchange.Host, error);
    if (error.Failed()) return error;
    const QByteArray bytes = ReadWorkbookBytes(asPackage, exchange.Limits, error);
    if (error.Failed()) return error;
    QByteArray changed;
    if (error = EditPackage(exchange, path, bytes, edit, changed); error.Failed()) return error;
    QDir().mkpath(temp.filePath("edited"));
    const QString edited =
        QDir(temp.filePath("edited")).filePath(QFileInfo(path).completeBaseName() + ".xlsx");
    // The temporary copy is ours: a failure names the user's workbook.
    if (TFailure written = SaveFile(edited, changed); written.Failed())
        return WorkbookFailure(WorkbookErrorCode::XlsWriterFailed, path, TerminalMessage(written));
    const QString back =
        ConvertWithOffice(office, edited, temp.filePath("back"), QStringLiteral("xls:MS Excel 97"),
                          exchange.OfficeTimeLimitMs, exchange.Host, error);
    if (error.Failed()) {
        error.Path = path;
        return error;
    }
    // What LibreOffice wrote replaces the workbook only once it reads back.
    if (!OpenSheet(back, exchange.Limits, exchange.XlsReader, exchange.Host, error))
        return WorkbookFailure(
            WorkbookErrorCode::XlsWriterFailed, path,
            QStringLiteral("the saved workbook does not read back: ") + TerminalMessage(error));
    const QByteArray legacy = ReadWorkbookBytes(back, exchange.Limits, error);
    if (error.Failed()) return error;
    return SaveFile(path, legacy);
}

}  // namespace

double RoundedToOneDecimal(double value) {
    // The digits of "%.1f" (what the program shows everywhere): ties go by the
    // exact binary value, so 250.25 gives 250.2.
    std::array<char, 400> digits{};
    const auto printed = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                       std::chars_format::fixed, 1);
    double rounded = value;
    if (printed.ec == std::errc()) std::from_chars(digits.data(), printed.ptr, rounded);
    return rounded;
}

WorkbookFormat DetectWorkbookFormat(const QByteArray& head) {
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) return WorkbookFormat::Package;
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return WorkbookFormat::Legacy;
    return WorkbookFormat::Unknown;
}

std::unique_ptr<TSheetCells> OpenCalculatorSheet(const QString& path, const TWorkbookLimits& limits,
                                                 TFailure& error, const QString& xlsReader) {
    TQuietHost quiet;
    return OpenSheet(path, limits, xlsReader, quiet, error);
}

QString ImportedProjectName(const QString& fileName) {
    QString name = fileName;
    // Each test looks anywhere in the name, each cut is at the end.
    if (name.contains(QLatin1String(".xlsx"))) name.chop(5);
    if (name.contains(QLatin1String(".xlsm"))) name.chop(5);
    if (name.contains(QLatin1String(".xls"))) name.chop(4);
    return name;
}

int FindValve(const TValveDatabase& valves, const QString& valveText,
              const QString& dimensionText) {
    const QString valve = TrimControls(valveText);
    if (valve.isEmpty()) return 0;
    const QString dimension = TrimControls(dimensionText);
    for (int i = 0; i < TValveDatabase::MaxValves; ++i) {
        if (!valves.ValveName(i).contains(valve)) continue;
        // The size variants of a valve follow each other in the database.
        if (dimension.contains(QLatin1String("1/2")) || dimension.contains(QLatin1String("15")))
            return i + 1;
        if (dimension.contains(QLatin1String("3/4")) || dimension.contains(QLatin1String("20")))
            return i + 2;
        return i;
    }
    return 0;
}

TFailure ImportWorkbook(const TWorkbookExchange& exchange, const QString& path, TProject& project,
                        QString* note) {
    TFailure error;
    const auto sheet = OpenSheet(path, exchange.Limits, exchange.XlsReader, exchange.Host, error);
    if (!sheet) return error;
    auto fresh = std::make_unique<TProject>(project);
    ResetProject(*fresh);
    SetProjectName(*fresh, exchange.Codec, ImportedProjectName(QFileInfo(path).fileName()));
    TLineReader lines{*sheet};
    int named = 0;  // lines whose first name cell holds a value
    for (int r = 0; r < MaxBranches; ++r) {
        ShowStep(exchange.Host, "Importing line", r + 1);
        const qint64 row = qint64(exchange.Settings.FirstLine) + r;
        // A formula without its result is no end of the lines.
        const TCellValue first = lines.Cell(row, exchange.Settings.ImportName1);
        if (first.Shown().isEmpty() && !first.Uncalculated) break;
        if (!first.Uncalculated) ++named;
        ReadBranch(exchange, lines, row, fresh->Branches[std::size_t(r)]);
        fresh->Branch_Count = std::int16_t(r + 1);
    }
    if (!lines.Uncalculated.isEmpty()) {
        lines.Uncalculated.removeDuplicates();
        const QString cells = CellList(lines.Uncalculated);
        if (named == 0)
            return WorkbookFailure(
                WorkbookErrorCode::Damaged, path,
                QStringLiteral("no branch could be read: the formulas of %1 have no calculated "
                               "value; open and save the workbook in a spreadsheet program")
                    .arg(cells));
        const QString uncalculated = TranslateColon("Cells without a calculated value") + cells;
        exchange.Host.ShowStatus(uncalculated, StatusKind::Step);
        if (note) *note = uncalculated;
    }
    SetLocked(*fresh, true);
    project = *fresh;
    return {};
}

TFailure ExportWorkbook(const TWorkbookExchange& exchange, const TProject& project,
                        const QString& path) {
    const TWorkbookSettings& s = exchange.Settings;
    const int count = BranchCount(project);
    for (const int column : {s.ExportValve, s.ExportFinalFlow, s.ExportFinalPresetting})
        if (count > 0 &&
            (!InSheet(s.FirstLine, column) || !InSheet(qint64(s.FirstLine) + count - 1, column)))
            return WorkbookFailure(WorkbookErrorCode::OutsideSheet, path);
    return EditCalculatorSheet(exchange, path, [&](TXlsxWorkbook& sheet) {
        if (TFailure refused = sheet.Unprotect(s.SheetPassword); refused.Failed()) return refused;
        for (int r = 0; r < count; ++r) {
            ShowStep(exchange.Host, "Exporting line", r + 1);
            const TBranch& branch = project.Branches[std::size_t(r)];
            const int row = s.FirstLine + r;
            sheet.SetText(row, s.ExportValve, exchange.Valves.ValveName(branch.Valve_Index));
            WriteMeasured(sheet, row, s.ExportFinalFlow, branch.Final_Flow, NoValue);
            WriteMeasured(sheet, row, s.ExportFinalPresetting, branch.Final_Presetting,
                          NoPresetting);
        }
        return TFailure{};
    });
}

TFailure EditCalculatorSheet(const TWorkbookExchange& exchange, const QString& path,
                             const std::function<TFailure(TXlsxWorkbook&)>& edit) {
    TFailure error;
    const QByteArray bytes = ReadWorkbookBytes(path, exchange.Limits, error);
    if (error.Failed()) return error;
    switch (DetectWorkbookFormat(bytes)) {
        case WorkbookFormat::Package: {
            QByteArray saved;
            if (error = EditPackage(exchange, path, bytes, edit, saved); error.Failed())
                return error;
            return SaveFile(path, saved);
        }
        case WorkbookFormat::Legacy:
            return EditLegacy(exchange, path, edit);
        case WorkbookFormat::Unknown:
            break;
    }
    return WorkbookFailure(WorkbookErrorCode::UnknownFormat, path);
}

}  // namespace velkor
