#include "output/TableExport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QtEndian>
#include <cstring>

#include "lang/Lang.h"

namespace velkor {

namespace {

// UTF-16 little-endian text, one unit per character, built in place in
// room reserved for the whole file.
class TUtf16Bytes {
  public:
    explicit TUtf16Bytes(qsizetype units) { bytes_.reserve(units * 2); }
    TUtf16Bytes& operator<<(QStringView text) {
        // An empty text may have no data at all: nothing to copy.
        if (text.isEmpty()) return *this;
        const qsizetype start = bytes_.size();
        bytes_.resize(start + text.size() * 2);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes_.data() + start);
        return *this;
    }
    QByteArray Take() { return std::move(bytes_); }

  private:
    QByteArray bytes_;
};

qsizetype CellCharacters(const TTextTable& table) {
    qsizetype count = 0;
    for (const QStringList& row : table)
        for (const QString& cell : row) count += cell.size();
    return count;
}

// One per cell and one per row: room for the tabs and line ends, and more.
qsizetype SeparatorCount(const TTextTable& table) {
    qsizetype count = 0;
    for (const QStringList& row : table) count += row.size() + 1;
    return count;
}

// A cell text as HTML shows it: names come from instruments and hand-edited
// files, and must not become markup in someone's browser.
void AppendHtmlText(TUtf16Bytes& text, QStringView cell) {
    qsizetype plain = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        QStringView entity;
        switch (cell[i].unicode()) {
            case u'&':
                entity = u"&amp;";
                break;
            case u'<':
                entity = u"&lt;";
                break;
            case u'>':
                entity = u"&gt;";
                break;
            case u'"':
                entity = u"&quot;";
                break;
            case u'\'':
                entity = u"&#39;";
                break;
            default:
                continue;
        }
        text << cell.mid(plain, i - plain) << entity;
        plain = i + 1;
    }
    text << cell.mid(plain);
}

// Little-endian appenders for the BIFF records.
void Append16(QByteArray& bytes, quint16 value) {
    const char le[2] = {char(value & 0xFF), char(value >> 8)};
    bytes.append(le, 2);
}

void AppendDouble(QByteArray& bytes, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char le[8];
    qToLittleEndian(bits, le);
    bytes.append(le, 8);
}

constexpr quint16 BiffBof = 0x0809;
constexpr quint16 BiffCodePage = 0x0042;
constexpr quint16 BiffNumber = 0x0203;
constexpr quint16 BiffLabel = 0x0204;
constexpr quint16 BiffEof = 0x000A;
constexpr qsizetype BiffMaxRows = 65536;
constexpr qsizetype BiffMaxColumns = 256;

// Converts cell texts to one 8-bit code page; a character the code page lacks
// becomes "?", as the system's own conversion writes it.
class TCodePageEncoder {
  public:
    explicit TCodePageEncoder(int codePage)
        : name_("windows-" + QByteArray::number(codePage)), encoder_(name_.constData()) {
        if (encoder_.isValid()) return;
        name_ = "windows-1252";
        encoder_ = QStringEncoder(name_.constData());
    }

    QByteArray Encode(const QString& text) {
        QByteArray bytes = encoder_.encode(text);
        // The converter marks what it lacks with SUB, in this cell and after
        // an error in every later one; no cell text needs that control byte,
        // nor a NUL, which readers take for the end of the text.
        bytes.replace('\x1A', '?');
        bytes.replace('\0', '?');
        if (encoder_.hasError()) encoder_ = QStringEncoder(name_.constData());
        return bytes;
    }
    // The code page the bytes are in: what the file says it uses.
    int CodePage() const { return name_.mid(name_.indexOf('-') + 1).toInt(); }

  private:
    QByteArray name_;
    QStringEncoder encoder_;
};

void AppendCell(QByteArray& bytes, quint16 row, quint16 column, const QString& text,
                const TCellNumberReader& numbers, TCodePageEncoder& encoder) {
    if (const std::optional<double> number = numbers.Read(text)) {
        Append16(bytes, BiffNumber);
        Append16(bytes, 14);
        Append16(bytes, row);
        Append16(bytes, column);
        Append16(bytes, 0);
        AppendDouble(bytes, *number);
        return;
    }
    // The length field holds what fits with the record's own 8 bytes.
    const QByteArray text8 = encoder.Encode(text).left(0xFFFF - 8);
    Append16(bytes, BiffLabel);
    Append16(bytes, quint16(8 + text8.size()));
    Append16(bytes, row);
    Append16(bytes, column);
    Append16(bytes, 0);
    Append16(bytes, quint16(text8.size()));
    bytes += text8;
}

// A table larger than a BIFF sheet: its rows and columns have 16-bit numbers.
bool FitsBiffSheet(const TTextTable& table) {
    if (table.size() > BiffMaxRows) return false;
    for (const QStringList& row : table)
        if (row.size() > BiffMaxColumns) return false;
    return true;
}

TFailure TooLarge(const QString& path) {
    return FileFailure(FileErrorCode::WriteFailed, path,
                       QStringLiteral("the table is larger than a sheet"));
}

// The error of a save, with the final name also on success.
TFailure Named(TFailure error, const QString& path) {
    error.Path = path;
    return error;
}

}  // namespace

int AnsiCodePageOfCharset(int charset) {
    switch (charset) {
        case 238:  // Central European
            return 1250;
        case 204:  // Cyrillic
            return 1251;
        case 161:  // Greek
            return 1253;
        case 162:  // Turkish
            return 1254;
        case 177:  // Hebrew
            return 1255;
        case 178:  // Arabic
            return 1256;
        case 186:  // Baltic
            return 1257;
        case 163:  // Vietnamese
            return 1258;
        default:
            return 1252;
    }
}

int InterfaceCodePage() { return AnsiCodePageOfCharset(LanguageCharset()); }

QByteArray CsvBytes(const TTextTable& shown) {
    const TTextTable table = GridRows(shown);
    TUtf16Bytes text(CellCharacters(table) + SeparatorCount(table) + 1);
    for (const QStringList& row : table) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0) text << u"\t";
            text << row[c];
        }
        text << u"\n";
    }
    text << u"\n";
    return text.Take();
}

QByteArray HtmlBytes(const TTextTable& shown) {
    const TTextTable table = GridRows(shown);
    constexpr QStringView head =
        u"\uFEFF<html><head>\n"
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">\n"
        u"<title>Export</title>\n"
        u"<style>\n"
        u"<!--\n"
        u"TD{ font-family: \"arial\", \"helvetica\"; font-size: 10pt }\n"
        u"-->\n"
        u"</style>\n"
        u"<table width=\"100%\" border=\"1\" cellpadding=\"2\" cellspacing=\"2\">\n";
    // Room for the markup and a few entities; more grows as needed.
    TUtf16Bytes text(head.size() + CellCharacters(table) + SeparatorCount(table) * 16 +
                     table.size() * 16 + 32);
    text << head;
    for (qsizetype r = 0; r < table.size(); ++r) {
        const bool heads = r == 0;
        text << (heads ? u"<tr bgcolor=\"#BDD6EF\">\n" : u"<tr>\n");
        for (const QString& cell : table[r]) {
            text << (heads ? u"<td><b>" : u"<td>");
            if (cell.isEmpty())
                text << u"&nbsp;";
            else
                AppendHtmlText(text, cell);
            text << (heads ? u"</b></td>\n" : u"</td>\n");
        }
        text << u"</tr>\n";
    }
    text << u"</table></body></html>";
    return text.Take();
}

QByteArray XlsBytes(const TTextTable& shown, int codePage) {
    const TTextTable table = GridRows(shown);
    const TCellNumberReader numbers;
    TCodePageEncoder encoder(codePage);
    QByteArray bytes;
    bytes.reserve(table.size() * 4 * 24 + 22);
    Append16(bytes, BiffBof);
    Append16(bytes, 8);
    for (const quint16 value : {0x0000, 0x0010, 0x0000, 0x0000}) Append16(bytes, value);
    // Without it a reader takes the texts for its own code page.
    Append16(bytes, BiffCodePage);
    Append16(bytes, 2);
    Append16(bytes, quint16(encoder.CodePage()));
    for (qsizetype r = 0; r < table.size(); ++r)
        for (qsizetype c = 0; c < table[r].size(); ++c)
            AppendCell(bytes, quint16(r), quint16(c), table[r][c], numbers, encoder);
    Append16(bytes, BiffEof);
    Append16(bytes, 0);
    return bytes;
}

TFailure ExportCsv(const TTextTable& table, const QString& chosen, bool append,
                   const TSaveFault& fault) {
    const QString path = ExportFileName(chosen, TableFormat::Csv);
    QByteArray bytes;
    if (append && QFileInfo::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) return ReadFailure(path, old.errorString());
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError) return ReadFailure(path, old.errorString());
    }
    bytes += CsvBytes(table);
    return Named(SaveFile(path, bytes, fault), path);
}

TFailure ExportHtml(const TTextTable& table, const QString& chosen, const TSaveFault& fault) {
    const QString path = ExportFileName(chosen, TableFormat::Html);
    return Named(SaveFile(path, HtmlBytes(table), fault), path);
}

TFailure ExportXls(const TTextTable& table, const QString& chosen, int codePage,
                   const TSaveFault& fault) {
    const QString path = ExportFileName(chosen, TableFormat::Xls);
    if (!FitsBiffSheet(table)) return TooLarge(path);
    return Named(SaveFile(path, XlsBytes(table, codePage), fault), path);
}

TFailure ExportTable(const TTextTable& table, const QString& chosen, TableFormat format) {
    switch (format) {
        case TableFormat::Csv:
            return ExportCsv(table, chosen);
        case TableFormat::Html:
            return ExportHtml(table, chosen);
        case TableFormat::Xls:
            return ExportXls(table, chosen, InterfaceCodePage());
        case TableFormat::Xlsx:
            return ExportXlsx(table, chosen);
    }
    return {};
}

}  // namespace velkor
