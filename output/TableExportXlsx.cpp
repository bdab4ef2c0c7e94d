// The workbook export: libxlsxwriter writes to a path, so the workbook is
// built in a private temporary folder, read back whole, and its bytes then go
// through the safe save like every other export.

#include "output/TableExportXlsx.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <array>
#include <vector>

#include "fileio/TempNames.h"
#include "output/TableCells.h"
#include "output/WorkbookCheck.h"

namespace velkor {

namespace {

constexpr double MinColumnWidth = 8.0;  // characters
constexpr double MaxColumnWidth = 255.0;
constexpr qsizetype MaxCellLength = 32767;  // characters a workbook cell holds
constexpr int MaxDecimals = 10;

// Decimals after the separator when the text is written as a plain decimal
// ("12.50" → 2, "3" → 0); nothing for another spelling ("1e5").
std::optional<int> DecimalsOf(const QString& text) {
    const QString digits = text.trimmed();
    const qsizetype separator = std::max(digits.lastIndexOf(u'.'), digits.lastIndexOf(u','));
    const qsizetype decimals = separator < 0 ? 0 : digits.size() - separator - 1;
    for (qsizetype i = separator + 1; i < digits.size(); ++i)
        if (!digits[i].isDigit()) return std::nullopt;
    if (decimals > MaxDecimals) return std::nullopt;
    return int(decimals);
}

// A sample's date ("05.03.2011") or time of day ("14:03:59") as the records
// table shows them, as a spreadsheet's serial number (days since 30 Dec 1899,
// the time as a fraction of a day), so that a spreadsheet sorts, filters and
// charts them; nothing for any other text. Dates before March 1900 stay text:
// spreadsheets count a 29 February 1900 that never was.
struct TSerialDate {
    double Serial;
    bool TimeOfDay;
};

std::optional<TSerialDate> SerialDateOf(const QString& text) {
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (date.isValid() && date >= QDate(1900, 3, 1) && date.year() <= 9999)
            return TSerialDate{double(QDate(1899, 12, 30).daysTo(date)), false};
    } else if (text.size() == 8) {
        const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        if (time.isValid()) return TSerialDate{time.msecsSinceStartOfDay() / 86400000.0, true};
    }
    return std::nullopt;
}

// The cell text as the library can take it: it takes a C string, so a NUL
// (from a damaged record file) would end the cell, and it passes U+FFFE and
// U+FFFF on, which no XML may hold; each becomes "?". Control characters it
// escapes itself.
QByteArray CellUtf8(const QString& text) {
    QString cell = text.left(MaxCellLength);
    for (QChar& c : cell)
        if (c.unicode() == 0 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) c = u'?';
    return cell.toUtf8();
}

class TWorkbook {
  public:
    // libxlsxwriter keeps its own temporaries in tempFolder as well.
    TWorkbook(const QString& path, const QString& tempFolder)
        : path_(QFile::encodeName(path)), tmpdir_(QFile::encodeName(tempFolder)) {
        lxw_workbook_options options{};
        options.tmpdir = tmpdir_.data();
        workbook_ = workbook_new_opt(path_.constData(), &options);
        if (workbook_ == nullptr) return;
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        head_ = workbook_add_format(workbook_);
        if (head_ != nullptr) format_set_bold(head_);
        // Dates and times read as the table shows them, whatever the locale.
        date_ = workbook_add_format(workbook_);
        if (date_ != nullptr) format_set_num_format(date_, "dd.mm.yyyy");
        time_ = workbook_add_format(workbook_);
        if (time_ != nullptr) format_set_num_format(time_, "hh:mm:ss");
    }
    ~TWorkbook() {
        if (workbook_ != nullptr) workbook_close(workbook_);
    }
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    bool Usable() const {
        return sheet_ != nullptr && head_ != nullptr && date_ != nullptr && time_ != nullptr;
    }

    void Write(const TTextTable& shown) {
        const TTextTable table = GridRows(shown);
        SetWidths(table);
        for (qsizetype r = 0; r < table.size(); ++r)
            for (qsizetype c = 0; c < table[r].size(); ++c)
                WriteCell(lxw_row_t(r), lxw_col_t(c), table[r][c], r == 0);
    }

    // The cells written into the sheet.
    qsizetype Cells() const { return cells_; }

    // Writes the file; the first error of the whole build, or LXW_NO_ERROR.
    lxw_error Close() {
        const lxw_error closed = workbook_close(workbook_);
        workbook_ = nullptr;
        return error_ != LXW_NO_ERROR ? error_ : closed;
    }

  private:
    QByteArray path_;
    QByteArray tmpdir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* head_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* time_ = nullptr;
    std::array<lxw_format*, MaxDecimals + 1> decimals_{};
    lxw_error error_ = LXW_NO_ERROR;
    qsizetype cells_ = 0;
    const TCellNumberReader numbers_;

    void Check(lxw_error error) {
        if (error_ == LXW_NO_ERROR) error_ = error;
    }
    void CheckCell(lxw_error error) {
        Check(error);
        if (error == LXW_NO_ERROR) ++cells_;
    }

    // Numbers keep the decimals the table shows them with.
    lxw_format* NumberFormat(int decimals) {
        lxw_format*& format = decimals_[std::size_t(decimals)];
        if (format == nullptr) {
            format = workbook_add_format(workbook_);
            const QByteArray pattern =
                decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            if (format != nullptr)
                format_set_num_format(format, pattern.constData());
            else
                Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        }
        return format;
    }

    void WriteCell(lxw_row_t row, lxw_col_t column, const QString& text, bool head) {
        if (!head) {
            if (const std::optional<TSerialDate> date = SerialDateOf(text)) {
                CheckCell(worksheet_write_number(sheet_, row, column, date->Serial,
                                                 date->TimeOfDay ? time_ : date_));
                return;
            }
            if (const std::optional<double> number = numbers_.Read(text)) {
                const std::optional<int> decimals = DecimalsOf(text);
                lxw_format* format = decimals ? NumberFormat(*decimals) : nullptr;
                CheckCell(worksheet_write_number(sheet_, row, column, *number, format));
                return;
            }
        }
        if (text.isEmpty()) return;
        const QByteArray utf8 = CellUtf8(text);
        CheckCell(
            worksheet_write_string(sheet_, row, column, utf8.constData(), head ? head_ : nullptr));
    }

    void SetWidths(const TTextTable& table) {
        qsizetype columns = 0;
        for (const QStringList& row : table) columns = std::max(columns, row.size());
        std::vector<double> widths(std::size_t(columns), MinColumnWidth);
        for (qsizetype r = 0; r < table.size(); ++r)
            for (qsizetype c = 0; c < table[r].size(); ++c) {
                // Bold heads need a little more room than their letters.
                const double extra = r == 0 ? 3.0 : 2.0;
                double& width = widths[std::size_t(c)];
                width =
                    std::min(MaxColumnWidth, std::max(width, double(table[r][c].size()) + extra));
            }
        for (qsizetype c = 0; c < columns; ++c)
            Check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), widths[std::size_t(c)],
                                       nullptr));
    }
};

TFailure WorkbookFailure(const QString& path, const QString& detail) {
    return FileFailure(FileErrorCode::WriteFailed, path, detail);
}

}  // namespace

TFailure ExportXlsx(const TTextTable& table, const QString& chosen, const TSaveFault& fault) {
    const QString path = ExportFileName(chosen, TableFormat::Xlsx);
    if (table.size() > LXW_ROW_MAX)
        return WorkbookFailure(path, QStringLiteral("the table has too many rows"));
    const QTemporaryDir folder(TempFolderTemplate(XlsxTempPrefix));
    if (!folder.isValid()) return WorkbookFailure(path, folder.errorString());
    const QString built = folder.filePath(QStringLiteral("export.xlsx"));
    lxw_error error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    qsizetype cells = 0;
    {
        TWorkbook workbook(built, folder.path());
        if (workbook.Usable()) {
            workbook.Write(table);
            cells = workbook.Cells();
            error = workbook.Close();
        }
    }
    if (error != LXW_NO_ERROR) return WorkbookFailure(path, QString::fromUtf8(lxw_strerror(error)));
    if (const QString damage = WorkbookDamage(built, cells); !damage.isEmpty())
        return WorkbookFailure(path,
                               QStringLiteral("the workbook came out damaged (%1)").arg(damage));
    QFile file(built);
    if (!file.open(QIODevice::ReadOnly)) return WorkbookFailure(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return WorkbookFailure(path, file.errorString());
    TFailure saved = SaveFile(path, bytes, fault);
    saved.Path = path;
    return saved;
}

}  // namespace velkor
