// velkor workbook import / export, run as a user runs them.

#include "project/ProjectFile.h"
#include "tests/spreadsheet/WorkbookFixture.h"
#include "tests/transfer/CliRunner.h"

namespace velkor::test {
namespace {

// Runs the import and export commands through RunVelkor and judges them by exit code, error output
// and the files they leave. The base SetUp comes first, then a valve cache is written into the
// test's directory for the commands to find. Imported projects are read back into the fixture's
// project in the test process, and exported workbooks are reopened as sheets.
class WorkbookCli : public WorkbookTest {
  public:
    void SetUp() override {
        WorkbookTest::SetUp();
        ASSERT_TRUE(valves.WriteValveCache(Path("")));
    }
    // The command works in the fixture's directory, so a bare "plant.proj" in the arguments is the
    // file the tests read as Path("plant.proj").
    CliRun Run(const QStringList& args) { return RunVelkor(args, "usb", dir); }
};

TEST_F(WorkbookCli, ImportWritesALockedProjectAndExportFillsTheWorkbook) {
    const CliRun imported = Run({"workbook", "import", Workbook("calc.xlsm"), "plant.proj"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    ASSERT_FALSE(ReadProjectFile(*project, Path("plant.proj"), codec).Failed());
    EXPECT_EQ(BranchCount(*project), 5);
    EXPECT_TRUE(IsLocked(*project));
    // The file keeps what was measured, and nothing where nothing was.
    EXPECT_EQ(double(project->Branches[0].Final_Flow), 99.0);
    // NoValue has to survive the project file, because the export leaves such a cell empty instead
    // of writing the number.
    EXPECT_EQ(double(project->Branches[1].Final_Flow), NoValue);
    EXPECT_EQ(double(project->Branches[1].Final_Pressure), NoValue);

    // This sheet is protected and the command passes no --password, yet the export has to succeed.
    const QString target = Copy("protected-sha512.xlsx", "target.xlsx");
    const CliRun exported = Run({"workbook", "export", "plant.proj", target});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    TFailure error;
    const auto sheet = OpenCalculatorSheet(target, {}, error);
    ASSERT_TRUE(sheet);
    // The first branch is in row 10; columns 21 and 22 are U and V.
    EXPECT_EQ(sheet->Cell(10, 21).Shown(), "KLEX DN15");
    EXPECT_EQ(sheet->Cell(10, 22).Shown(), "99");
    EXPECT_EQ(sheet->Cell(11, 22).Type, TCellValue::Kind::Empty);  // never measured
}

// The .xls reader is found beside the program.
TEST_F(WorkbookCli, AnXlsIsReadByTheReaderBesideTheProgram) {
    const CliRun imported = Run({"workbook", "import", Workbook("calc.xls"), "legacy.proj"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    ASSERT_FALSE(ReadProjectFile(*project, Path("legacy.proj"), codec).Failed());
    EXPECT_EQ(BranchCount(*project), 5);
    const QString crafted = Path("crafted.xls");
    // The corpus file has no extension, so it is copied to a name ending in .xls.
    ASSERT_TRUE(QFile::copy(
        VELKOR_SOURCE_DIR "/tests/fuzz/corpus/xls_read/regress-freexl-open-segv", crafted));
    const CliRun refused = Run({"workbook", "import", crafted, "crafted.proj"});
    // Exit code 1 with a message is an orderly refusal; a crash in the reader would not give both.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("damaged")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("crafted.proj")));
}

TEST_F(WorkbookCli, FailuresSayWhyAndChangeNothing) {
    const QString locked = Copy("protected-legacy.xlsx", "locked.xlsx");
    const QByteArray before = FileBytes(locked);
    // The export case below needs a readable project, or it would fail before reaching the
    // password.
    ASSERT_EQ(Run({"workbook", "import", Workbook("calc.xlsx"), "plant.proj"}).exitCode, 0);
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"workbook", "import", Workbook("no-sheet.xlsx"), "other.proj"},
         "has no sheet QalvixCalc"},
        {{"workbook", "export", "plant.proj", locked, "--password", "guess"},
         "protected with another password"},
        {{"workbook", "import", Workbook("calc.xlsx"), "other.proj", "--cache", "nowhere"},
         "no valve cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        // The password given on the command line must not be repeated in the error output.
        EXPECT_FALSE(run.err.contains("guess"));
    }
    // Both failing imports name other.proj, so one check after the loop covers them.
    EXPECT_FALSE(QFile::exists(Path("other.proj")));
    EXPECT_EQ(FileBytes(locked), before);
}

}  // namespace
}  // namespace velkor::test
