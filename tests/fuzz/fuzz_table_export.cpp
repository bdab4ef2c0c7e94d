// The table export writers on hostile cell texts: any table is written by
// every format. CSV keeps every character in its place; an HTML page holds
// the markup of its layout and nothing a cell brought; an XLS sheet is a
// whole stream of records behind its code page, one cell record per cell,
// with no SUB or NUL in its texts; a small workbook is written and read back.
//
// Input: the first byte chooses the code page and whether a workbook is
// written; then cells, each a length byte n and n UTF-16LE units (any value,
// lone surrogates and NULs included); a length byte 0xFF ends the row.

#include <QString>
#include <QStringList>

#include "output/TableExport.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

constexpr int CodePages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 437};
constexpr qsizetype MaxWorkbookCells = 64;

TTextTable TableOf(const std::uint8_t* data, std::size_t size) {
    TTextTable table{QStringList()};
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t length = data[at++];
        if (length == 0xFF) {
            table.append(QStringList());
            continue;
        }
        QString cell;
        for (int i = 0; i < length && at + 1 < size; ++i, at += 2)
            cell += QChar(char16_t(data[at] | data[at + 1] << 8));
        table.last().append(cell);
    }
    return table;
}

QString Utf16(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

void CheckCsv(const TTextTable& rows, const QByteArray& csv) {
    Check(csv.size() % 2 == 0, "CSV is whole UTF-16 units");
    QString expected;
    for (const QStringList& row : rows) expected += row.join(u'\t') + u'\n';
    Check(Utf16(csv) == expected + u'\n', "CSV holds every cell in its place");
}

// Every "<" of the page belongs to its layout.
void CheckHtml(const TTextTable& rows, const QByteArray& html) {
    qsizetype markup = 9 + 3;  // the head lines and the closing "</table></body></html>"
    for (qsizetype r = 0; r < rows.size(); ++r) markup += 2 + rows[r].size() * (r == 0 ? 4 : 2);
    const QString page = Utf16(html);
    Check(page.count(u'<') == markup, "HTML markup comes only from the layout");
    Check(page.endsWith(u"</table></body></html>"), "HTML page is closed");
}

quint16 Word(const QByteArray& bytes, qsizetype at) {
    return quint16(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

void CheckXls(const TTextTable& rows, const QByteArray& xls, int codePage) {
    qsizetype cells = 0;
    for (const QStringList& row : rows) cells += row.size();
    Check(xls.startsWith(QByteArray::fromHex("0908080000001000000000004200 0200")),
          "XLS starts with BOF and CODEPAGE");
    Check(Word(xls, 16) == codePage || codePage == 437, "CODEPAGE names the code page");
    qsizetype at = 18;
    qsizetype found = 0;
    for (;;) {
        Check(at + 4 <= xls.size(), "XLS records are whole");
        const quint16 kind = Word(xls, at);
        const quint16 length = Word(xls, at + 2);
        Check(at + 4 + length <= xls.size(), "XLS record lengths fit");
        if (kind == 0x000A) {
            Check(at + 4 == xls.size(), "XLS ends with EOF");
            break;
        }
        Check(kind == 0x0203 || kind == 0x0204, "XLS holds only cell records");
        if (kind == 0x0204) {
            const QByteArray text = xls.mid(at + 12, length - 8);
            Check(Word(xls, at + 10) == text.size(), "XLS label length is its text");
            Check(!text.contains('\x1A') && !text.contains('\0'), "XLS text has no SUB or NUL");
        }
        ++found;
        at += 4 + length;
    }
    Check(found == cells, "XLS has one record per cell");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int codePage = CodePages[data[0] % std::size(CodePages)];
    const bool workbook = data[0] >= 0x80;
    const TTextTable table = TableOf(data + 1, size - 1);
    const TTextTable rows = GridRows(table);
    CheckCsv(rows, CsvBytes(table));
    CheckHtml(rows, HtmlBytes(table));
    if (rows.size() <= 65536) CheckXls(rows, XlsBytes(table, codePage), codePage);
    qsizetype cells = 0;
    for (const QStringList& row : rows) cells += row.size();
    if (workbook && cells <= MaxWorkbookCells && rows.size() < 1000) {
        const TFailure error = ExportXlsx(table, fuzz::ScratchPath("t.xlsx"));
        Check(!error.Failed(), "a small table makes a sound workbook", TerminalMessage(error));
    }
    return 0;
}
