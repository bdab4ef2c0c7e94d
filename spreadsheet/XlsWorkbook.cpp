#include "XlsWorkbook.h"

#include <freexl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "OperationHost.h"

namespace velkor {

TXlsWorkbook::~TXlsWorkbook() {
    if (handle_) freexl_close(handle_);
}

std::unique_ptr<TXlsWorkbook> TXlsWorkbook::Open(const QString& path, const QString& sheetName,
                                                 TWorkbookError& error) {
    std::unique_ptr<TXlsWorkbook> workbook(new TXlsWorkbook);
    const QByteArray local = QFile::encodeName(path);
    if (freexl_open(local.constData(), &workbook->handle_) != FREEXL_OK) {
        workbook->handle_ = nullptr;
        error = WorkbookFailure(WorkbookErrorCode::Damaged, path,
                                QStringLiteral("the .xls workbook cannot be read"));
        return nullptr;
    }
    unsigned sheets = 0;
    if (freexl_get_info(workbook->handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        sheets = 0;
    for (unsigned i = 0; i < sheets && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(workbook->handle_, static_cast<unsigned short>(i), &name) !=
                FREEXL_OK ||
            !name || QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) != 0)
            continue;
        if (freexl_select_active_worksheet(workbook->handle_, static_cast<unsigned short>(i)) !=
            FREEXL_OK) {
            error = WorkbookFailure(WorkbookErrorCode::Damaged, path,
                                    QStringLiteral("the sheet %1 cannot be read").arg(sheetName));
            return nullptr;
        }
        error = {};
        return workbook;
    }
    error = WorkbookFailure(WorkbookErrorCode::NoCalculatorSheet, path);
    return nullptr;
}

TCellValue TXlsWorkbook::Cell(int row, int column) const {
    TCellValue value;
    // freexl checks the range itself; the sheet's own size is not trusted.
    if (row < 1 || column < 1 || column > 0xFFFF) return value;
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(handle_, unsigned(row - 1), static_cast<unsigned short>(column - 1),
                              &cell) != FREEXL_OK)
        return value;
    switch (cell.type) {
        case FREEXL_CELL_INT:
            value.Type = TCellValue::Kind::Number;
            value.Number = cell.value.int_value;
            break;
        case FREEXL_CELL_DOUBLE:
            value.Type = TCellValue::Kind::Number;
            value.Number = cell.value.double_value;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            value.Type = TCellValue::Kind::Text;
            value.Text = QString::fromUtf8(cell.value.text_value);
            break;
        default:
            break;
    }
    return value;
}

QString FindOfficeProgram(const QString& given) {
    if (!given.isEmpty()) return QFileInfo(given).isExecutable() ? given : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

QString ConvertWithOffice(const QString& office, const QString& source, const QString& folder,
                          const QString& format, TOperationHost& host, TWorkbookError& error) {
    const QString out = QDir(folder).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess process;
    // A profile of its own, so that a LibreOffice the user has open is not asked.
    const QString profile =
        QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString();
    process.start(office,
                  {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                   QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                   QStringLiteral("--outdir"), out, source});
    const auto failed = [&](const QString& why) {
        error = WorkbookFailure(WorkbookErrorCode::XlsWriterFailed, source, why);
        return QString();
    };
    if (!process.waitForStarted(30000)) return failed(process.errorString());
    while (!process.waitForFinished(100)) {
        host.ProcessEvents();
        if (host.StopRequested()) {
            process.kill();
            process.waitForFinished(5000);
            error = WorkbookFailure(WorkbookErrorCode::Stopped, source);
            return {};
        }
        if (process.state() == QProcess::NotRunning) break;
    }
    QString converted = QDir(out).filePath(QFileInfo(source).completeBaseName() + u'.' +
                                           format.section(u':', 0, 0));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFileInfo::exists(converted))
        return failed(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    error = {};
    return converted;
}

}  // namespace velkor
