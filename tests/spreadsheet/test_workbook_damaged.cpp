// Workbooks that cannot be read: each gives its own error, none changes the
// project, and none takes unbounded memory.

#include "lang/Lang.h"
#include "tests/spreadsheet/WorkbookFixture.h"

namespace velkor::test {
namespace {

// Feeds unreadable, oversized and missing workbooks to ImportWorkbook and compares the error code,
// the message and the project afterwards. Most inputs are stored fixtures; a halved .xls is
// written at run time. Sound workbooks are made to fail by lowering one limit. The last test goes
// from the error codes to their texts and looks each up in the language list.
class DamagedWorkbook : public WorkbookTest {};

TEST_F(DamagedWorkbook, EachFailureSaysWhyAndLeavesTheProject) {
    struct Case {
        const char* workbook;
        TFailureCode code;
        TWorkbookLimits limits = {};
    };
    // 4 << 20 is 4 MiB. Each of these sets lowers one limit and leaves the others at their
    // defaults, so the case can only trip that one.
    const TWorkbookLimits smallParts{.MaxPartBytes = 4 << 20};
    const TWorkbookLimits fewCells{.MaxCells = 1000};
    const TWorkbookLimits smallFile{.MaxFileBytes = 1000};
    const Case cases[] = {
        {"not-a-workbook.xlsx", WorkbookErrorCode::UnknownFormat},
        {"open-document.xlsx", WorkbookErrorCode::Damaged},  // a zip header and nothing else
        {"truncated.xlsx", WorkbookErrorCode::Damaged},
        {"truncated.xls", WorkbookErrorCode::Damaged},
        {"no-workbook.xlsx", WorkbookErrorCode::Damaged},
        {"no-sheet.xlsx", WorkbookErrorCode::NoCalculatorSheet},
        {"bad-xml.xlsx", WorkbookErrorCode::Damaged},
        {"far-column.xlsx", WorkbookErrorCode::Damaged},
        {"far-row.xlsx", WorkbookErrorCode::Damaged},
        {"rows-out-of-order.xlsx", WorkbookErrorCode::Damaged},
        {"bomb.xlsx", WorkbookErrorCode::TooLarge},  // 40 MiB of sheet packed into 40 KiB
        {"huge-strings.xlsx", WorkbookErrorCode::TooLarge, smallParts},
        {"rows-1600.xlsx", WorkbookErrorCode::TooLarge, fewCells},
        {"calc.xlsx", WorkbookErrorCode::TooLarge, smallFile},
        {"missing.xlsx", FileErrorCode::NotFound},
    };
    // An .xls cut in half.
    const QByteArray legacy = FileBytes(Workbook("calc.xls"));
    QFile cut(Path("truncated.xls"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(legacy.left(legacy.size() / 2));
    // Closing flushes the buffered bytes; the import opens the file by its path and must find the
    // whole half.
    cut.close();

    // The name serves as a marker: an import that wrote to the project before failing would
    // replace it.
    SetProjectName(*project, codec, "Before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook);
        // Stored workbooks are preferred. The cut .xls is found in the test's directory, and
        // missing.xlsx is in neither place.
        const QString path =
            QFile::exists(Workbook(c.workbook)) ? Workbook(c.workbook) : Path(c.workbook);
        TWorkbookExchange exchange = Exchange();
        exchange.Limits = c.limits;
        const TFailure error = ImportWorkbook(exchange, path, *project);
        EXPECT_EQ(error.Code, c.code) << TerminalMessage(error).toStdString();
        EXPECT_TRUE(TerminalMessage(error).contains(c.workbook));
        EXPECT_EQ(ProjectName(*project, codec), "Before");
        EXPECT_FALSE(IsLocked(*project));
    }
}

TEST_F(DamagedWorkbook, AMissingFileIsNamedAsMissing) {
    const TFailure error = ImportWorkbook(Exchange(), Path("gone.xlsx"), *project);
    EXPECT_EQ(error.Code, FileErrorCode::NotFound);
    // The error carries the full path as it was passed in, not just the file name.
    EXPECT_EQ(error.Path, Path("gone.xlsx"));
}

TEST_F(DamagedWorkbook, EveryFailureTextIsInTheCatalog) {
    const auto master = ReadMasterList(VELKOR_SOURCE_DIR "/data/language/messages_uk.txt");
    ASSERT_TRUE(master.has_value());
    QStringList texts;
    // Walks the codes by number, so they must stay consecutive, and a code placed after
    // NoXlsReader would not be visited.
    for (int code = int(WorkbookErrorCode::UnknownFormat);
         code <= int(WorkbookErrorCode::NoXlsReader); ++code)
        texts << QString::fromLatin1(WorkbookErrorText(WorkbookErrorCode(code)));
    // The reader failure words its reason by case: one path does not exist, the other is the
    // test's own directory.
    for (const bool missing : {true, false})
        texts << QString::fromLatin1(
            NoXlsReaderFailure("a.xls", missing ? Path("none") : Path(""), {}).Reason);
    // EXPECT rather than ASSERT lets one run list all the texts that are absent.
    for (const QString& text : texts) EXPECT_TRUE(master->contains(text)) << text.toStdString();
}

}  // namespace
}  // namespace velkor::test
