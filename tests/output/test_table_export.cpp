// Table export: the bytes of each format, the number test of sheet cells, the
// file-name rule, the code page of the interface language, failed writes,
// the workbook as a spreadsheet reader sees it, and the command-line export.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <functional>
#include <optional>

#include "lang/Lang.h"
#include "output/TableExport.h"
#include "output/WorkbookCheck.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/CliRunner.h"
#include "tests/units/LocaleScope.h"
#include "units/Units.h"

namespace velkor {
namespace {

// Checks table export from single bytes up to the finished program. A TTextTable goes through
// CsvBytes, HtmlBytes or XlsBytes for exact comparison, through the Export functions for what
// lands on disk, and through the velkor command line, whose CSV, HTML and XLS files must equal the
// bytes of those same functions. Workbooks are read back instead, by openpyxl or by
// WorkbookDamage. PathOf, Put and Contents handle the files inside temporary folders, and Utf16Le
// spells expected text as bytes. Tests that need an outside program are skipped where it is not
// installed.
QString PathOf(const test::TempDir& dir, const QString& name) {
    return QString::fromStdString(dir.Path().string()) + u'/' + name;
}

// A file that cannot be opened gives "(missing)", so a comparison can tell it from an empty file
// and the failure message shows which it was.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Replaces whatever the file held. The bytes are on disk when Put returns, because the QFile
// closes as it leaves scope. A failed ASSERT ends only this function: the calling test is marked
// as failed but runs on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Writes the low byte of each unit first, whatever the byte order of the machine: "D" (U+0044)
// becomes 44 00 and "Č" (U+010C) becomes 0C 01. No byte-order mark is added; a test that expects
// one puts U+FEFF into its text.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The records table of two samples, the second without a pressure.
const TTextTable TwoSamples{{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
                            {"05.03.2011", "10:00:00", "12.5", "130"},
                            {"05.03.2011", "10:00:10", "", "1.25"}};

// Cells are separated by tabs and rows end in a bare line feed, with one blank line behind the
// table. The missing pressure keeps its place as two tabs in a row; without it the flow would
// slide into the pressure column.
TEST(TableExportBytes, TwoSamplesAsCsv) {
    const QByteArray csv = CsvBytes(TwoSamples);
    EXPECT_EQ(csv, Utf16Le("Date\tTime\tPressure [kPa]\tFlow [l/h]\n"
                           "05.03.2011\t10:00:00\t12.5\t130\n"
                           "05.03.2011\t10:00:10\t\t1.25\n"
                           "\n"));
    // The length is passed because a plain C string would end at the NUL and leave a single byte
    // to compare with.
    EXPECT_EQ(csv.left(2), QByteArray("D\0", 2)) << "no byte-order mark";
}

// Unlike the CSV, the page begins with a byte-order mark. The empty pressure is written as a
// non-breaking space, the heads are bold in a coloured row, and no line feed follows the closing
// tag.
TEST(TableExportBytes, TwoSamplesAsHtml) {
    const QString page = QStringLiteral(
        "\uFEFF<html><head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">\n"
        "<title>Export</title>\n"
        "<style>\n"
        "<!--\n"
        "TD{ font-family: \"arial\", \"helvetica\"; font-size: 10pt }\n"
        "-->\n"
        "</style>\n"
        "<table width=\"100%\" border=\"1\" cellpadding=\"2\" cellspacing=\"2\">\n"
        "<tr bgcolor=\"#BDD6EF\">\n"
        "<td><b>Date</b></td>\n<td><b>Time</b></td>\n"
        "<td><b>Pressure [kPa]</b></td>\n<td><b>Flow [l/h]</b></td>\n"
        "</tr>\n"
        "<tr>\n"
        "<td>05.03.2011</td>\n<td>10:00:00</td>\n<td>12.5</td>\n<td>130</td>\n"
        "</tr>\n"
        "<tr>\n"
        "<td>05.03.2011</td>\n<td>10:00:10</td>\n<td>&nbsp;</td>\n<td>1.25</td>\n"
        "</tr>\n"
        "</table></body></html>");
    EXPECT_EQ(HtmlBytes(TwoSamples), Utf16Le(page));
}

// A name from an instrument or a hand-edited file must not become markup.
TEST(TableExportBytes, HtmlCellsAreEscaped) {
    // The first row is written as heads and the second as ordinary cells, so both forms are
    // covered. Text that already looks escaped is escaped again: "&amp;" in a cell becomes
    // "&amp;amp;", which a browser shows just as the cell held it.
    const QByteArray bytes =
        HtmlBytes({{"a & <b>x</b>", "\"q\" 'r'"}, {"R & D <script>", "&amp;"}});
    EXPECT_TRUE(
        bytes.contains(Utf16Le("<td><b>a &amp; &lt;b&gt;x&lt;/b&gt;</b></td>\n"
                               "<td><b>&quot;q&quot; &#39;r&#39;</b></td>\n")));
    EXPECT_TRUE(bytes.contains(
        Utf16Le("<td>R &amp; D &lt;script&gt;</td>\n<td>&amp;amp;</td>\n</tr>\n</table>")));
}

// The records table of a record without samples shows one empty row below
// its heads; every export writes it too.
TEST(TableExportBytes, HeadsWithoutRowsGetOneEmptyRow) {
    // The added row is as wide as the heads: four heads give three tabs in the CSV, four
    // non-breaking spaces in the HTML and four empty text cells in the sheet.
    const TTextTable heads{{"Date", "Time", "P", "F"}};
    EXPECT_EQ(CsvBytes(heads), Utf16Le("Date\tTime\tP\tF\n\t\t\t\n\n"));
    EXPECT_TRUE(HtmlBytes(heads).endsWith(
        Utf16Le("<tr>\n<td>&nbsp;</td>\n<td>&nbsp;</td>\n<td>&nbsp;</td>\n<td>&nbsp;</td>\n"
                "</tr>\n</table></body></html>")));
    const QByteArray xls = XlsBytes(heads, 1252);
    EXPECT_TRUE(xls.endsWith(QByteArray::fromHex("0402 0800 0100 0300 0000 0000 0a00 0000")))
        << xls.toHex(' ').toStdString();
    // The pattern fits only an empty text cell in the row below the heads; the heads themselves
    // are in row 0 and longer. Four matches therefore mean one empty cell for each head.
    EXPECT_EQ(xls.count(QByteArray::fromHex("0402 0800 0100")), 4);
    // A table that already has rows passes through unchanged, and a table without even heads gets
    // no row.
    EXPECT_EQ(GridRows(TwoSamples), TwoSamples);
    EXPECT_EQ(GridRows({}), TTextTable{});
}

// Dates and times remain text cells in this format; only 12.5, 130 and 1.25 become number cells.
// The empty pressure is written as an empty text, so each row has a record for all four columns.
TEST(TableExportBytes, TwoSamplesAsBiffRecords) {
    const QByteArray expected = QByteArray::fromHex(
        "0908 0800 0000 1000 0000 0000"                               // start of sheet
        "4200 0200 e404"                                              // code page 1252
        "0402 0c00 0000 0000 0000 0400 44617465"                      // Date
        "0402 0c00 0000 0100 0000 0400 54696d65"                      // Time
        "0402 1600 0000 0200 0000 0e00 5072657373757265205b6b50615d"  // Pressure [kPa]
        "0402 1200 0000 0300 0000 0a00 466c6f77205b6c2f685d"          // Flow [l/h]
        "0402 1200 0100 0000 0000 0a00 30352e30332e32303131"          // 05.03.2011
        "0402 1000 0100 0100 0000 0800 31303a30303a3030"              // 10:00:00
        "0302 0e00 0100 0200 0000 0000000000002940"                   // 12.5
        "0302 0e00 0100 0300 0000 0000000000406040"                   // 130
        "0402 1200 0200 0000 0000 0a00 30352e30332e32303131"          // 05.03.2011
        "0402 1000 0200 0100 0000 0800 31303a30303a3130"              // 10:00:10
        "0402 0800 0200 0200 0000 0000"                               // empty text
        "0302 0e00 0200 0300 0000 000000000000f43f"                   // 1.25
        "0a00 0000");                                                 // end of sheet
    // Both sides are turned into spaced hex digits, so that a failure prints readable bytes.
    EXPECT_EQ(XlsBytes(TwoSamples, 1252).toHex(' '), expected.toHex(' '));
}

// A cell counts as a number when its whole text reads as one, with either a comma or a point
// before the decimals. "05.03.2011" has two points and stays a text. Values that overflow a double
// and words such as "nan" give no number either, as a sheet cell could not show them as the table
// does.
TEST(TableExportNumbers, SheetCellsReadNumbersInEitherSpelling) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"en_US", "12.5", 12.5},     {"en_US", "12,5", 12.5},
        {"de_DE", "12,5", 12.5},     {"de_DE", "12.5", 12.5},
        {"cs_CZ", "-0,25", -0.25},   {"en_US", "1,234", 1.234},  // never a group separator
        {"en_US", "05.03.2011", {}}, {"de_DE", "05.03.2011", {}},
        {"en_US", "10:00:00", {}},   {"en_US", "", {}},
        {"de_DE", "1,5e3", 1500},    {"en_US", "+2", 2},  // beyond plain decimals
        {"en_US", "1e400", {}},                           // beyond a double
        {"en_US", "nan", {}},        {"en_US", "Invalid", {}},
    };
    for (const Case& c : cases) {
        // The locale is switched for one case only. The US and German rows expect the same values
        // for "12.5" and "12,5", which shows that the user's locale has no say in the result.
        const test::LocaleScope locale{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(CellNumber(QString::fromUtf8(c.text)), c.number) << c.locale << " " << c.text;
    }
}

TEST(TableExportNumbers, DecimalCommaGivesTheSameNumberCellAsAPoint) {
    for (const char* locale : {"en_US", "de_DE"}) {
        const test::LocaleScope scope{QLocale(QString::fromLatin1(locale))};
        const QByteArray comma = XlsBytes({{"12,5"}}, 1252);
        EXPECT_EQ(comma, XlsBytes({{"12.5"}}, 1252)) << locale;
        // The first cell begins at byte 18, behind the 12 bytes of the start record and the 6 of
        // the code page. Without this check two equal text cells would pass as well.
        EXPECT_EQ(comma.mid(18, 4), QByteArray::fromHex("0302 0e00")) << locale << ": a number";
    }
}

// An extension in all small or all capital letters is kept; otherwise the usual one is appended.
// It is enough that the file name holds the extension, so ".html" passes for ".htm" and ".xlsx"
// for ".xls". The reverse does not hold: "out.xls" lacks ".xlsx" and becomes "out.xls.xlsx".
TEST(TableExportNames, ExtensionIsKeptOrAppended) {
    struct Case {
        const char* chosen;
        TableFormat format;
        const char* written;
    };
    const Case cases[] = {
        {"/d/out.Csv", TableFormat::Csv, "/d/out.Csv.csv"},  // mixed case does not count
        {"/d/OUT.CSV", TableFormat::Csv, "/d/OUT.CSV"},
        {"/d/out", TableFormat::Csv, "/d/out.csv"},
        {"/d/out.html", TableFormat::Html, "/d/out.html"},
        {"/d/out", TableFormat::Html, "/d/out.htm"},
        {"/d/out.xlsx", TableFormat::Xls, "/d/out.xlsx"},  // holds ".xls"
        {"/d/out.XLS", TableFormat::Xls, "/d/out.XLS"},
        {"/d/out.xls", TableFormat::Xlsx, "/d/out.xls.xlsx"},
        {"/d/out", TableFormat::Xlsx, "/d/out.xlsx"},
        {"/d/old.csv/out", TableFormat::Csv, "/d/old.csv/out.csv"},  // a folder's name counts not
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), c.format), c.written) << c.chosen;
}

// Follows a character set number to its code page and from there to the bytes in the sheet. A
// character that the code page lacks turns into "?" by itself and leaves its neighbours alone:
// "aДb" in 1252 gives 61 3f 62.
TEST(TableExportCodePages, TextCellsUseTheCodePageOfTheLanguage) {
    struct Case {
        int charset;
        int codePage;
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {238, 1250, "ř", "f8"},     // Czech and Polish
        {204, 1251, "Д", "c4"},     // Russian
        {0, 1252, "é", "e9"},       // Western
        {1, 1252, "é", "e9"},       // a language without a character set of its own
        {0, 1252, "aДb", "613f62"}  // what the code page lacks
    };
    for (const Case& c : cases) {
        ASSERT_EQ(AnsiCodePageOfCharset(c.charset), c.codePage) << c.charset;
        const QByteArray sheet = XlsBytes({{QString::fromUtf8(c.text)}}, c.codePage);
        // The code page the file says it uses.
        const char le[2] = {char(c.codePage & 0xFF), char(c.codePage >> 8)};
        // The code page is stored low byte first: 1250 is 04E2 in hex and appears as e2 04.
        EXPECT_EQ(sheet.mid(12, 6), QByteArray::fromHex("4200 0200") + QByteArray(le, 2));
        // Start of sheet, code page, then the label's 12 bytes before its text.
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        // The text begins at byte 30: 12 for the start of the sheet, 6 for the code page and 12 in
        // front of the label's text.
        EXPECT_EQ(sheet.mid(30, bytes.size()), bytes) << c.text;
    }
    // What the code page lacks is "?" in every cell, never a SUB byte; so is a NUL.
    const QByteArray cells =
        XlsBytes({{QStringLiteral("Д"), QStringLiteral("é"), QStringLiteral("Жx"),
                   QStringLiteral("Я"), QStringLiteral("a\0b")}},
                 1252);
    EXPECT_FALSE(cells.contains('\x1A'));
    // Each further text begins 12 bytes after the end of the one before. With lengths 1, 1, 2, 1
    // and 3 the texts start at 30, 43, 56, 70 and 83.
    EXPECT_EQ(cells.mid(30, 1).toHex(), "3f");
    EXPECT_EQ(cells.mid(43, 1).toHex(), "e9") << "the next cell converts as before";
    EXPECT_EQ(cells.mid(56, 2), "?x");
    EXPECT_EQ(cells.mid(70, 1), "?");
    EXPECT_EQ(cells.mid(83, 3), "a?b");
}

// What a spreadsheet program makes of the sheets: the CODEPAGE record tells
// LibreOffice how to read the texts.
TEST(TableExportCodePages, LibreOfficeReadsCzechAndRussianTexts) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    test::TempDir dir;
    const struct {
        const char* name;
        int codePage;
        TTextTable table;
        const char* shown;  // the CSV LibreOffice writes
    } cases[] = {
        {"cz",
         1250,
         {{"Čas", "Tlak [kPa]", "Průtok"}, {"ŘŽŮ", "Д", "1,5"}},
         "Čas,Tlak [kPa],Průtok\nŘŽŮ,?,1.5\n"},
        {"ru",
         1251,
         {{"Дата", "Давление", "Č"}, {"Время", "ё", "2"}},
         "Дата,Давление,?\nВремя,ё,2\n"},
    };
    QStringList files;
    for (const auto& c : cases) {
        files << PathOf(dir, QString::fromLatin1(c.name) + ".xls");
        Put(files.last(), XlsBytes(c.table, c.codePage));
    }
    QProcess office;
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // that is already open, which could otherwise take over the request.
    const QString profile =
        QUrl::fromLocalFile(PathOf(dir, "profile")).toString(QUrl::FullyEncoded);
    // 44 and 34 are the character codes of the comma and the double quote, so the converted files
    // separate their cells by commas and not by the tabs of the program's own CSV.
    office.start(soffice, QStringList{"-env:UserInstallation=" + profile, "--headless",
                                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                                      "--outdir", PathOf(dir, "out")} +
                              files);
    ASSERT_TRUE(office.waitForFinished(120000)) << "LibreOffice did not finish";
    for (const auto& c : cases) {
        const QString csv =
            QString::fromUtf8(Contents(PathOf(dir, QString("out/%1.csv").arg(c.name))));
        // The "?" in the expected text was already in the sheet, because the code page lacks that
        // letter. "1,5" comes back as 1.5 since it was stored as a number.
        EXPECT_EQ(csv, QString::fromUtf8(c.shown)) << c.name;
    }
}

// Only the current language is switched here and no catalog is loaded, so this test can use the
// source folder directly, without the copy that a loaded catalog calls for.
TEST(TableExportCodePages, InterfaceLanguageChoosesTheCodePage) {
    TLanguages languages(QStringLiteral(VELKOR_SOURCE_DIR "/data/language/"));
    languages.LoadLanguageList();
    const TCatalogScope catalog(languages);
    const int expected[] = {1252, 1250, 1252, 1252, 1250, 1251};  // en cz de fr pl ru
    // Fatal, because the loop uses the language index in the array of expected code pages. A
    // language added to the list needs an entry there, at the same position.
    ASSERT_EQ(languages.LanguageCount(), int(std::size(expected)));
    for (int index = 0; index < languages.LanguageCount(); ++index) {
        languages.SetCurrentLanguage(index);
        EXPECT_EQ(InterfaceCodePage(), expected[index])
            << languages.LanguageName(index).toStdString();
    }
}

using TWriter = std::function<TFailure(const QString& chosen, const TSaveFault& fault)>;

// Gives the writers one common signature, so that the file tests below can run the same checks on
// each. The table binds what differs between them, such as the append flag and the code page.
struct TWriterCase {
    const char* name;
    const char* file;  // the name the writer writes to
    TWriter write;
};

// Each entry gets the bare name "t" and adds its own extension, and the file field says what must
// come out. CSV is listed twice, because appending to a file has to survive a failure just as
// replacing it does.
const TWriterCase Writers[] = {
    {"csv", "t.csv",
     [](const QString& f, const TSaveFault& s) { return ExportCsv(TwoSamples, f, false, s); }},
    {"csv appended", "t.csv",
     [](const QString& f, const TSaveFault& s) { return ExportCsv(TwoSamples, f, true, s); }},
    {"html", "t.htm",
     [](const QString& f, const TSaveFault& s) { return ExportHtml(TwoSamples, f, s); }},
    {"xls", "t.xls",
     [](const QString& f, const TSaveFault& s) { return ExportXls(TwoSamples, f, 1252, s); }},
    {"xlsx", "t.xlsx",
     [](const QString& f, const TSaveFault& s) { return ExportXlsx(TwoSamples, f, s); }},
};

TEST(TableExportFiles, WritersNameTheFileTheyWrote) {
    for (const TWriterCase& c : Writers) {
        test::TempDir dir;
        // The result carries the path also when nothing failed, which is how a caller learns the
        // name after an extension was appended.
        const TFailure error = c.write(PathOf(dir, "t"), {});
        ASSERT_FALSE(error.Failed()) << c.name << ": " << TerminalMessage(error).toStdString();
        EXPECT_EQ(error.Path, PathOf(dir, c.file)) << c.name;
        EXPECT_TRUE(QFile::exists(error.Path)) << c.name;
        EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::Files).size(),
                  1)
            << c.name << ": nothing else left behind";
    }
}

// A failed write must report its cause and the full path and leave the folder as it was. The three
// faults strike at successive steps: while bytes are written, when they are forced to disk, and
// when the finished file takes its final name.
TEST(TableExportFiles, FailedWriteKeepsTheOldFileOrLeavesNone) {
    for (const TWriterCase& c : Writers) {
        test::TempDir dir;
        const QString path = PathOf(dir, c.file);
        Put(path, "old bytes");
        const struct {
            const char* call;
            TSaveFault fault;
            FileErrorCode code;
        } faults[] = {
            {"write", {100, false, ENOSPC}, FileErrorCode::DiskFull},
            {"fsync", {-1, false, EIO, true}, FileErrorCode::WriteFailed},
            {"rename", {-1, true, EACCES}, FileErrorCode::AccessDenied},
        };
        // The old file is put in place once for all three faults. Each round therefore also relies
        // on the round before having left it untouched.
        for (const auto& f : faults) {
            const TFailure failed = c.write(PathOf(dir, "t"), f.fault);
            EXPECT_EQ(failed.Code, f.code) << c.name << ", " << f.call;
            EXPECT_EQ(failed.Path, path) << c.name << ", " << f.call;
            EXPECT_EQ(Contents(path), "old bytes") << c.name << ", " << f.call;
            EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::Files),
                      QStringList{c.file})
                << c.name << ", " << f.call << ": a temporary left behind";
        }

        // A missing folder is reported and not created.
        const TFailure missing = c.write(PathOf(dir, "no/t"), {});
        EXPECT_EQ(missing.Code, FileErrorCode::NotFound) << c.name;
        EXPECT_FALSE(QDir(PathOf(dir, "no")).exists()) << c.name;
    }
}

// Appending puts a whole table, with its closing blank line, behind the bytes already there and
// does not touch them. Leaving out the last argument replaces the file.
TEST(TableExportFiles, CsvAppendsBehindTheOldBytes) {
    test::TempDir dir;
    const QString path = PathOf(dir, "t.csv");
    Put(path, Utf16Le("old\n"));
    ASSERT_FALSE(ExportCsv({{"new"}, {"1"}}, path, true).Failed());
    EXPECT_EQ(Contents(path), Utf16Le("old\nnew\n1\n\n"));
    ASSERT_FALSE(ExportCsv({{"again"}, {"2"}}, path).Failed());
    EXPECT_EQ(Contents(path), Utf16Le("again\n2\n\n")) << "without append the file starts anew";
}

// Debian's python3-openpyxl serves Debian's own interpreter, whatever else
// the path offers.
const QString DebianPython = QStringLiteral("/usr/bin/python3");

// What a spreadsheet reader finds in the workbook: per cell its row, column,
// kind (s text, n number, d date), value, whether it is bold and a date's
// format; then column widths.
QString ReadWorkbook(const QString& path) {
    const char* script =
        "import sys, openpyxl\n"
        "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in sheet.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None:\n"
        "            print(c.coordinate, c.data_type, repr(c.value), c.font.b,\n"
        "                  *([c.number_format] if c.is_date else []))\n"
        "for col in 'ABCD':\n"
        "    print(col, sheet.column_dimensions[col].width)\n";
    // The path travels as an argument and not as part of the script, so no character in it needs
    // quoting.
    QProcess python;
    python.start(DebianPython, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // A failure is returned as text together with Python's own message, so the comparison in the
    // calling test shows the reason.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("(python failed) ") +
               QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Tries the import in the same interpreter that reads the workbooks. A missing interpreter gives
// false through waitForFinished, and the exit status is asked because the exit code of a crashed
// process means nothing.
bool HasOpenpyxl() {
    QProcess python;
    python.start(DebianPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}

TEST(TableExportWorkbook, OpensWithNumbersAsNumbersAndTextsAsTexts) {
    if (!HasOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    test::TempDir dir;
    // Works on a changed copy. The text put in the pressure column must remain a text next to a
    // number in the same column, and its "&" and "<" must come through the XML unharmed.
    TTextTable table = TwoSamples;
    table[2][3] = QStringLiteral("1,25");  // a decimal comma reads as the same number
    table[2][2] = QStringLiteral("Čerpadlo & <ř>");
    const TFailure error = ExportXlsx(table, PathOf(dir, "t"));
    ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
    const QStringList lines = ReadWorkbook(error.Path).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        "A1 s 'Date' True",
        "B1 s 'Time' True",
        "C1 s 'Pressure [kPa]' True",
        "D1 s 'Flow [l/h]' True",
        // Dates and times are the spreadsheet's own values, shown as the table shows them.
        "A2 d datetime.datetime(2011, 3, 5, 0, 0) False dd.mm.yyyy",
        "B2 d datetime.time(10, 0) False hh:mm:ss",
        "C2 n 12.5 False",
        "D2 n 130 False",
        "A3 d datetime.datetime(2011, 3, 5, 0, 0) False dd.mm.yyyy",
        "B3 d datetime.time(10, 0, 10) False hh:mm:ss",
        QStringLiteral("C3 s 'Čerpadlo & <ř>' False"),
        "D3 n 1.25 False",
    };
    // Four more lines must follow the cells, one width for each of the columns A to D. Fewer would
    // let the width loop pass without having checked them all.
    ASSERT_GE(lines.size(), expected.size() + 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    for (const QString& width : lines.mid(expected.size())) {
        const QStringList parts = width.split(u' ');
        // value(1) gives an empty text if the line has no second part. That reads as 0 and fails
        // the check below instead of going past the end of the list.
        const double shown = parts.value(1).toDouble();
        // Wide enough for the longest text of the column ("Pressure [kPa]": 14).
        EXPECT_GE(shown, parts[0] == "C" ? 14.0 : 10.0) << width.toStdString();
    }
}

// The library takes C strings: a NUL from a damaged record file would end
// the cell. U+FFFF (a fuzz finding) is no character any XML may hold.
TEST(TableExportWorkbook, NulAndNoncharactersAreQuestionMarks) {
    if (!HasOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    test::TempDir dir;
    // QStringLiteral takes its length from the literal, so the NUL stays inside the text; a plain
    // C string would end at "a".
    const TFailure error = ExportXlsx(
        {{"H", "I"}, {QStringLiteral("a\0b"), QStringLiteral("c\uFFFFd\uFFFE")}}, PathOf(dir, "t"));
    ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
    const QString cells = ReadWorkbook(error.Path);
    EXPECT_TRUE(cells.contains("A2 s 'a?b' False")) << cells.toStdString();
    EXPECT_TRUE(cells.contains("B2 s 'c?d?' False")) << cells.toStdString();
}

// WorkbookDamage returns an empty text for a sound workbook and a description otherwise. It is
// also told how many cells to expect, here 4 heads and 7 values, so a readable file that lost a
// cell is found as well.
TEST(TableExportWorkbook, ReadingBackFindsADamagedWorkbook) {
    test::TempDir dir;
    const TFailure error = ExportXlsx(TwoSamples, PathOf(dir, "t"));
    ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
    const QByteArray good = Contents(error.Path);
    const qsizetype cells = 4 + 4 + 3;  // the empty pressure has no cell
    EXPECT_EQ(WorkbookDamage(error.Path, cells), QString());
    EXPECT_NE(WorkbookDamage(error.Path, cells + 1), QString()) << "a cell is missing";
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"cut", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"a byte changed in the middle",
         good.left(good.size() / 3) + char(~good[good.size() / 3]) + good.mid(good.size() / 3 + 1)},
    };
    for (const auto& d : damaged) {
        const QString path = PathOf(dir, "damaged.xlsx");
        Put(path, d.bytes);
        // The damaged bytes are checked against the true number of cells, so it is the damage and
        // not a wrong count that has to be noticed.
        EXPECT_NE(WorkbookDamage(path, cells), QString()) << d.name;
    }
}

// The command-line export: a record file written here, exported by velkor,
// compared with the writers' own bytes.
class RecordsExportCli : public ::testing::Test {
  protected:
    test::TempDir dir;
    TRecordStore store;

    // The store stays in memory as the source of the expected bytes while the program reads the
    // file written from it. Equal results thus also show that the values survive the way through
    // the record file.
    void SetUp() override {
        store.AddHeader({"Riser A", "Demo", "Valve 1", "2.5", 0, 0, 20});
        store.SelectRecord(0);
        store.AddSample({0, "05.03.2011", "10:00:00", "12500", "130"});
        store.AddSample({0, "05.03.2011", "10:00:10", "12550.5", "131.25"});
        ASSERT_FALSE(WriteRecordFile(store, PathOf(dir, "r.r780")).Failed());
    }

    // The record file is named relative to the test's folder, and the tests look there for the
    // output too.
    test::CliRun Run(const QStringList& args) {
        return test::RunVelkor(QStringList{"records", "export", "r.r780"} + args, "usb", dir);
    }
};

TEST_F(RecordsExportCli, WritesTheSameBytesAsTheWindowsWriters) {
    const TTextTable table = RecordTableRows(store, 1, 0);  // kPa, l/h
    struct Case {
        const char* option;
        const char* chosen;
        const char* written;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"--csv", "out", "out.csv", CsvBytes(table)},
        {"--html", "out.html", "out.html", HtmlBytes(table)},
        {"--xls", "out", "out.xls", XlsBytes(table, 1252)},
    };
    for (const Case& c : cases) {
        // The unit numbers have to be those given to RecordTableRows above; other units would
        // change both heads and values.
        const test::CliRun run =
            Run({c.option, c.chosen, "--pressure-unit", "1", "--flow-unit", "0"});
        ASSERT_EQ(run.exitCode, 0) << c.option << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromLatin1(c.written) + " written\n") << c.option;
        EXPECT_EQ(Contents(PathOf(dir, c.written)).toHex(' '), c.bytes.toHex(' ')) << c.option;
    }
    // The workbook is checked only for being there; the workbook tests above look at what such a
    // file holds.
    const test::CliRun xlsx = Run({"--xlsx", "out"});
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err.toStdString();
    EXPECT_TRUE(test::FileExists(dir, "out.xlsx"));
}

TEST_F(RecordsExportCli, LanguageTranslatesHeadsAndChoosesTheCodePage) {
    // The writers' side reads a copy: loading a catalog rewrites its to-do file.
    test::TempDir languageDir;
    const QString folder = QString::fromStdString(languageDir.Path().string()) + u'/';
    for (const QString& name : QDir(QStringLiteral(VELKOR_SOURCE_DIR "/data/language"))
                                   .entryList({QStringLiteral("messages*")}, QDir::Files))
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VELKOR_SOURCE_DIR "/data/language/") + name, folder + name));
    TLanguages languages(folder);
    languages.LoadLanguageList();
    languages.SetCurrentLanguage(5);
    ASSERT_TRUE(languages.LoadCatalog());
    QByteArray expected;
    {
        // The catalog is in force only while the expected bytes are built, since the translated
        // heads come from it. The program loads its own by way of --language.
        const TCatalogScope catalog(languages);
        expected = XlsBytes(RecordTableRows(store, DefaultPressureUnit, LitresPerHourUnit), 1251);
    }
    // Without this, two sides that both stayed in English would agree and the test would prove
    // nothing about the translation.
    ASSERT_FALSE(expected.contains("Date")) << "the heads are translated";
    const test::CliRun run =
        Run({"--xls", "ru", "--language", "5", "--flow-unit", "5", "--pressure-unit", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Contents(PathOf(dir, "ru.xls")).toHex(' '), expected.toHex(' '));
}

// Each write system call of a workbook export fails in turn (strace's fault
// injection, below every library): the export either fails and keeps the old
// file, or writes a sound workbook; never a damaged one called written.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
// Clang announces the sanitizer through __has_feature, while GCC defines the macro tested first.
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

TEST_F(RecordsExportCli, NoFailingWriteOfAWorkbookPassesForSuccess) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
    // The sanitizer's runtime writes to probe memory, and ends the program
    // (with status 0) when such a write fails.
    if (AddressSanitizer) GTEST_SKIP() << "failing writes stop the sanitizer's own runtime";
    const QString folder = QString::fromStdString(dir.Path().string());
    const QString out = PathOf(dir, "out.xlsx");
    const qsizetype cells = 4 + 2 * 4;  // heads and two samples
    // The log has a folder of its own, because the test's folder is listed after every run and may
    // hold nothing but the two expected files.
    test::TempDir logs;
    const QString log = PathOf(logs, "strace.log");
    int failures = 0;
    // Round n lets the n-th write fail. The loop has no end of its own: it stops at the first
    // round in which nothing was injected, and the limit of 400 catches an export that never gets
    // there.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        Put(out, "old bytes");
        // Temporary files are steered into a folder that can be checked on its own. Being a
        // folder, it does not appear in the list of files below.
        QDir(folder).mkpath("tmp");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", PathOf(dir, "tmp"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(strace,
                      {"-f", "-qq", "-o", log, "-e", "trace=write", "-e",
                       QString("inject=write:error=EIO:when=%1").arg(n), VELKOR_CLI_EXECUTABLE,
                       "records", "export", "r.r780", "--xlsx", "out"});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QByteArray bytes = Contents(out);
        const bool sound = WorkbookDamage(out, cells).isEmpty();
        if (process.exitCode() == 0) {
            EXPECT_TRUE(sound) << "written, but damaged";
        } else {
            ++failures;
            // A failing run may still leave a sound new workbook, for instance when the write that
            // failed came after the file was complete. What it may not leave is anything in
            // between.
            EXPECT_TRUE(bytes == "old bytes" || sound) << "failed, and the old file is damaged";
            EXPECT_FALSE(process.readAllStandardError().isEmpty()) << "failed without a word";
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"out.xlsx", "r.r780"}));
        EXPECT_TRUE(QDir(PathOf(dir, "tmp")).isEmpty()) << "temporaries left behind";
        // Past the last write nothing is injected any more.
        if (!Contents(log).contains("INJECTED")) {
            // The last round ran undisturbed, so it has to succeed. This shows that the failures
            // before it came from the injected errors and not from the setup.
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_TRUE(sound);
            break;
        }
        ASSERT_LT(n, 400) << "the export never ends its writes";
    }
    // If strace never reached the program, the first round would already succeed and end the loop;
    // this count keeps that from passing.
    EXPECT_GT(failures, 5) << "the injected errors did not reach the export";
}

// Exit code 2 stands for a command line that makes no sense and 1 for an export that failed. In
// both cases the message must name the cause, and the record file must remain the only file in the
// folder.
TEST_F(RecordsExportCli, FailuresSayWhyAndWriteNothing) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {"missing folder", {"--csv", "no/out"}, 1, "no/out.csv"},
        {"two formats", {"--csv", "a", "--xls", "b"}, 2, "one of"},
        {"no format", {}, 2, "needs one of"},
        {"language beyond the list", {"--csv", "a", "--language", "40"}, 2, "--language"},
    };
    for (const Case& c : cases) {
        const test::CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.err.contains(c.said)) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::Files),
                  QStringList{"r.r780"})
            << c.name;
    }
    // This run gets a limit of 200 to play the full disk, so the page breaks off while it is being
    // written.
    const test::CliRun full =
        test::RunVelkor({"records", "export", "r.r780", "--html", "out"}, "usb", dir, 200);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_FALSE(test::FileExists(dir, "out.htm")) << "a full disk leaves no half file";

    // Comes after the loop, whose folder listing allows no second record file. A file that cannot
    // be read must fail before any output appears.
    Put(PathOf(dir, "bad.r780"), "no record");
    const test::CliRun bad =
        test::RunVelkor({"records", "export", "bad.r780", "--csv", "out"}, "usb", dir);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.isEmpty());
    EXPECT_FALSE(test::FileExists(dir, "out.csv"));
}

}  // namespace
}  // namespace velkor
