/*
 * Runs the .xls reader as a helper process, checks what it printed and answers cell lookups from
 * the result; it also starts LibreOffice to convert a workbook. TXlsWorkbook::Open passes the
 * path, the sheet name and the limits as arguments, turns the way the process ended into an error,
 * and hands the output of a run with exit code 0 to FromReaderOutput. That one fills cells_ in
 * rising key order, which the binary search in Cell depends on. Open and ConvertWithOffice both
 * throw OperationStopped when the host stopped the run, and report other failures through error.
 */
#include "spreadsheet/XlsWorkbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "operation/OperationHost.h"
#include "spreadsheet/HelperProcess.h"

namespace velkor {

namespace {

constexpr int XlsRows = 65536;  // what a BIFF8 sheet can hold
constexpr int XlsColumns = 256;

// One number per position that sorts by row, then by column. With W = SheetColumns + 1, the last
// cell of row 1 gets 2W - 1 and the first cell of row 2 gets 2W + 1, so rows do not overlap as
// long as column stays within 1 to SheetColumns.
qint64 CellKey(int row, int column) { return qint64(row) * (SheetColumns + 1) + column; }

// Takes one "\n"-ended line from at, at most maxLength bytes long.
bool TakeLine(const QByteArray& bytes, qsizetype& at, qsizetype maxLength, QByteArray& line) {
    const qsizetype end = bytes.indexOf('\n', at);
    // Tested before the copy, so a long stretch without a line end is refused; at then stays where
    // it was.
    if (end < 0 || end - at > maxLength) return false;
    line = bytes.mid(at, end - at);
    at = end + 1;
    return true;
}

bool ParseNumber(const QByteArray& text, qint64 low, qint64 high, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok);
    // Comparing with the number printed anew refuses other spellings: "007" and "+7" parse as 7
    // but differ from "7".
    return ok && value >= low && value <= high && text == QByteArray::number(value);
}

QString ReaderFailure(const THelperResult& run) {
    switch (run.End) {
        case HelperEnd::Exited:
            return QStringLiteral("the .xls reader ended with code %1: %2")
                .arg(run.ExitCode)
                .arg(run.Errors.left(200).trimmed());
        case HelperEnd::Crashed:
            return QStringLiteral("the .xls reader crashed on it");
        case HelperEnd::TimedOut:
            return QStringLiteral("the .xls reader did not finish in time");
        case HelperEnd::TooMuchOutput:
            return QStringLiteral("the .xls reader gave more than the limits allow");
        // Open has dealt with these two ends before it asks for a text, so they get none.
        case HelperEnd::NotStarted:
        case HelperEnd::Stopped:
            break;
    }
    return {};
}

}  // namespace

QString DefaultXlsReader() {
    // Without an application object (fuzz harnesses), the running program's own file.
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir(folder).filePath(QStringLiteral("velkor-xls-read"));
}

std::unique_ptr<TXlsWorkbook> TXlsWorkbook::Open(const QString& path, const QString& sheetName,
                                                 const TWorkbookLimits& limits,
                                                 const QString& reader, TOperationHost& host,
                                                 TFailure& error) {
    THelperRun run;
    run.Program = reader.isEmpty() ? DefaultXlsReader() : reader;
    // The limits go to the reader as well, and its output is held against the same ones afterwards
    // in FromReaderOutput.
    run.Arguments = {path, sheetName, QString::number(limits.MaxCells),
                     QString::number(limits.MaxCellText)};
    run.TimeLimitMs = limits.ReaderTimeLimitMs;
    run.MemoryLimitBytes = limits.ReaderMemoryBytes;
    // A number or a kept text and its line for every cell.
    run.MaxOutputBytes = 64 + limits.MaxCells * (40 + 4 * limits.MaxCellText);
    const THelperResult done = RunHelper(run, host);
    if (done.End == HelperEnd::Stopped) throw OperationStopped{};
    // Not the workbook's fault: a program of ours is missing or cannot run.
    if (done.End == HelperEnd::NotStarted) {
        error = NoXlsReaderFailure(path, run.Program, done.Errors);
        return nullptr;
    }
    // The codes 3 and 5 are answers of the reader: no such sheet, and more cells than allowed.
    // Other codes than 0 end as Damaged below.
    if (done.End == HelperEnd::Exited && done.ExitCode == 3) {
        error = WorkbookFailure(WorkbookErrorCode::NoCalculatorSheet, path);
        return nullptr;
    }
    if (done.End == HelperEnd::Exited && done.ExitCode == 5) {
        error = WorkbookFailure(WorkbookErrorCode::TooLarge, path,
                                QStringLiteral("more than %1 cells").arg(limits.MaxCells));
        return nullptr;
    }
    // Partial output of a run that ended in another way is not looked at; workbook stays null,
    // just as when FromReaderOutput refuses the output, and both become Damaged.
    auto workbook = done.End == HelperEnd::Exited && done.ExitCode == 0
                        ? FromReaderOutput(done.Output, limits)
                        : nullptr;
    if (!workbook) {
        const QString why = ReaderFailure(done);
        error =
            WorkbookFailure(WorkbookErrorCode::Damaged, path,
                            why.isEmpty() ? QStringLiteral("the .xls reader gave no cells") : why);
        return nullptr;
    }
    error = {};
    return workbook;
}

// After the header comes a line "row column kind length" for a cell, directly followed by that
// many payload bytes with no line end behind them, and at last "END count". So the line "1 1 N 2"
// followed by the line "42END 1" puts the number 42 into A1 and closes the list.
std::unique_ptr<TXlsWorkbook> TXlsWorkbook::FromReaderOutput(const QByteArray& output,
                                                             const TWorkbookLimits& limits) {
    std::unique_ptr<TXlsWorkbook> workbook(new TXlsWorkbook);
    qsizetype at = 0;
    QByteArray line;
    if (!TakeLine(output, at, 16, line) || line != "VXLS 1") return nullptr;
    // UTF-8 takes at most four bytes for a character, so a text of MaxCellText characters fits.
    const qint64 maxPayload = 4 * limits.MaxCellText;
    while (TakeLine(output, at, 64, line)) {
        const QList<QByteArray> fields = line.split(' ');
        qint64 row = 0, column = 0, length = 0;
        // The count has to agree with the cells read and nothing may follow the line, so a lost
        // cell or trailing output refuses the whole.
        if (fields.size() == 2 && fields[0] == "END") {
            qint64 count = 0;
            if (!ParseNumber(fields[1], 0, limits.MaxCells, count) ||
                count != qint64(workbook->cells_.size()) || at != output.size())
                return nullptr;
            return workbook;
        }
        // The length is held against the bytes left before mid(), which would otherwise quietly
        // return a shorter piece. The cell limit is tested before adding, so exactly MaxCells
        // cells still pass.
        if (fields.size() != 4 || !ParseNumber(fields[0], 1, XlsRows, row) ||
            !ParseNumber(fields[1], 1, XlsColumns, column) ||
            !ParseNumber(fields[3], 1, maxPayload, length) || output.size() - at < length ||
            qint64(workbook->cells_.size()) >= limits.MaxCells)
            return nullptr;
        const QByteArray payload = output.mid(at, length);
        at += length;
        TCellValue value;
        if (fields[2] == "N") {
            bool ok = false;
            value.Type = TCellValue::Kind::Number;
            value.Number = payload.toDouble(&ok);
            if (!ok || !std::isfinite(value.Number)) return nullptr;
        } else if (fields[2] == "T") {
            value.Type = TCellValue::Kind::Text;
            value.Text = QString::fromUtf8(payload).left(limits.MaxCellText);
        } else {
            return nullptr;
        }
        const qint64 key = CellKey(int(row), int(column));
        // In order and once each, so that cells are found by halving.
        if (!workbook->cells_.empty() && workbook->cells_.back().first >= key) return nullptr;
        workbook->cells_.emplace_back(key, std::move(value));
    }
    // No END line was reached: output that breaks off is refused even when the cells before the
    // break were well formed.
    return nullptr;
}

TCellValue TXlsWorkbook::Cell(int row, int column) const {
    // Beyond this range keys would clash: column SheetColumns + 2 of row 1 has the same key as
    // column 1 of row 2.
    if (row < 1 || row > XlsRows || column < 1 || column > XlsColumns) return {};
    const qint64 key = CellKey(row, column);
    const auto found = std::lower_bound(
        cells_.begin(), cells_.end(), key,
        [](const std::pair<qint64, TCellValue>& c, qint64 k) { return c.first < k; });
    return found != cells_.end() && found->first == key ? found->second : TCellValue{};
}

QString FindOfficeProgram(const QString& given) {
    // A given program that cannot be run yields an empty result without a search of the PATH, so a
    // wrong setting is not hidden by another installation.
    if (!given.isEmpty()) return QFileInfo(given).isExecutable() ? given : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

QString ConvertWithOffice(const QString& office, const QString& source, const QString& folder,
                          const QString& format, int timeLimitMs, TOperationHost& host,
                          TFailure& error) {
    const QString out = QDir(folder).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // A profile of its own, so that a LibreOffice the user has open is not
    // asked; the folder's name may hold spaces, which the URL must encode.
    const QString profile = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile")))
                                .toString(QUrl::FullyEncoded);
    THelperRun run;
    run.Program = office;
    run.Arguments = {QStringLiteral("-env:UserInstallation=") + profile,
                     QStringLiteral("--headless"),
                     QStringLiteral("--norestore"),
                     QStringLiteral("--convert-to"),
                     format,
                     QStringLiteral("--outdir"),
                     out,
                     source};
    run.TimeLimitMs = timeLimitMs;
    run.MaxOutputBytes = qint64(1) << 20;
    run.ProgressLabel = QStringLiteral("LibreOffice");
    const THelperResult done = RunHelper(run, host);
    // Sets the error and returns the empty path, so a failing case ends in one statement.
    const auto failed = [&](const QString& why) {
        error = WorkbookFailure(WorkbookErrorCode::XlsWriterFailed, source, why);
        return QString();
    };
    switch (done.End) {
        case HelperEnd::Stopped:
            throw OperationStopped{};
        case HelperEnd::TimedOut:
            return failed(QStringLiteral("LibreOffice did not finish within %1 s and was ended")
                              .arg(timeLimitMs / 1000));
        case HelperEnd::NotStarted:
            return failed(done.Errors);
        // Crashes and excess output are refused after the switch, where any end but Exited fails.
        case HelperEnd::Crashed:
        case HelperEnd::TooMuchOutput:
        case HelperEnd::Exited:
            break;
    }
    // LibreOffice swaps the last suffix of the source: "a.b.xls" converted to "xlsx" becomes
    // "a.b.xlsx". A filter name after a colon in format is not part of the suffix.
    QString converted = QDir(out).filePath(QFileInfo(source).completeBaseName() + u'.' +
                                           format.section(u':', 0, 0));
    // Exit code 0 alone does not count as success; the converted file has to exist too.
    if (done.End != HelperEnd::Exited || done.ExitCode != 0 || !QFileInfo::exists(converted))
        return failed(done.Errors.trimmed());
    error = {};
    return converted;
}

}  // namespace velkor
