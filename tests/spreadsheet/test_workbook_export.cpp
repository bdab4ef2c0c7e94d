// The export: valve names, final flows and presettings go into three columns
// of the calculator; the rest of the workbook stays as it was.

#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "spreadsheet/XlsWorkbook.h"
#include "spreadsheet/XlsxWorkbook.h"
#include "spreadsheet/ZipPackage.h"
#include "tests/spreadsheet/WorkbookFixture.h"

namespace velkor::test {
namespace {

class WorkbookExport : public WorkbookTest {
  protected:
    void SetUp() override {
        WorkbookTest::SetUp();
        // Row 10: a valve, values to round; row 11: nothing measured; row 12:
        // a valve beyond the database and the instrument's "no presetting".
        AddBranch(2, 123.456, 2.25);
        AddBranch(6, NoValue, NoPresetting);
        AddBranch(7, 5.0, PresettingNone);
    }

    void AddBranch(int valve, double flow, double presetting) {
        const int i = InsertBranch(*project, BranchCount(*project) - 1);
        InitBranch(*project, i);
        project->Branches[std::size_t(i)].Valve_Index = std::uint16_t(valve);
        project->Branches[std::size_t(i)].Final_Flow = flow;
        project->Branches[std::size_t(i)].Final_Presetting = presetting;
    }

    TFailure Export(const QString& path) { return ExportWorkbook(Exchange(), *project, path); }

    std::unique_ptr<TSheetCells> Reopen(const QString& path) {
        TFailure error;
        auto sheet = OpenCalculatorSheet(path, {}, error);
        EXPECT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
        return sheet;
    }
};

QString Shown(const TSheetCells& sheet, const char* reference) {
    const auto at = ParseCellReference(QString::fromLatin1(reference));
    return sheet.Cell(at->Row, at->Column).Shown();
}

TEST_F(WorkbookExport, ThreeColumnsOfEveryBranchRowAreWritten) {
    const QString path = Copy("calc.xlsx", "calc.xlsx");
    ASSERT_FALSE(Export(path).Failed());
    const auto sheet = Reopen(path);
    ASSERT_TRUE(sheet);
    struct Case {
        const char* cell;
        TCellValue::Kind kind;
        const char* shown;
    };
    const Case cases[] = {
        {"U10", TCellValue::Kind::Text, "KLEX DN15"},  // "old valve" replaced
        {"V10", TCellValue::Kind::Number, "123.5"},    // rounded to one decimal
        {"W10", TCellValue::Kind::Number, "2.2"},      // a tie, as "%4.1f" rounds it
        {"U11", TCellValue::Kind::Text, "Pelkamo 15"},
        {"V11", TCellValue::Kind::Empty, ""},  // no measurement: no -9999999
        {"W11", TCellValue::Kind::Empty, ""},  // no presetting: no -1000
        {"U12", TCellValue::Kind::Empty, ""},  // valve beyond the database
        {"V12", TCellValue::Kind::Number, "5"},
        {"W12", TCellValue::Kind::Number, "-1"},
        {"U13", TCellValue::Kind::Empty, ""},  // beyond the branches: untouched
        {"B10", TCellValue::Kind::Text, "Riser"},
        {"X10", TCellValue::Kind::Empty, ""},  // the formula stays, its old result goes
        {"Q12", TCellValue::Kind::Empty, ""},  // so do those of every other formula
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto at = ParseCellReference(QString::fromLatin1(c.cell));
        const TCellValue value = sheet->Cell(at->Row, at->Column);
        EXPECT_EQ(value.Type, c.kind);
        EXPECT_EQ(value.Shown(), c.shown);
    }
    EXPECT_EQ(host.Statuses,
              QStringList({"Exporting line:1", "Exporting line:2", "Exporting line:3"}));
}

// The export writes the number that "%4.1f" shows everywhere else in the
// program: ties are decided by the double's exact value.
TEST(WorkbookRounding, MeasurementsRoundAsTheProgramShowsThem) {
    for (const double value : {250.25, -0.25, 0.05, 2.25, 123.456, -9.95, 0.0, 1e7 + 0.05}) {
        SCOPED_TRACE(value);
        char shown[64];
        std::snprintf(shown, sizeof shown, "%4.1f", value);
        EXPECT_EQ(RoundedToOneDecimal(value), std::strtod(shown, nullptr));
    }
    EXPECT_EQ(RoundedToOneDecimal(250.25), 250.2);
    EXPECT_EQ(RoundedToOneDecimal(-0.25), -0.2);
}

TEST_F(WorkbookExport, EveryOtherPartIsCopiedAsItWasStored) {
    const QString path = Copy("calc.xlsm", "calc.xlsm");
    TZipPackage before, after;
    QString detail;
    ASSERT_TRUE(before.Open(FileBytes(path), detail));
    ASSERT_FALSE(Export(path).Failed());
    ASSERT_TRUE(after.Open(FileBytes(path), detail));
    ASSERT_EQ(after.PartNames(), before.PartNames());
    for (const QString& part : before.PartNames()) {
        SCOPED_TRACE(part.toStdString());
        // The sheets with formulas lose their stored results, the workbook
        // is marked to be calculated.
        if (part.startsWith("xl/worksheets/sheet") || part == "xl/workbook.xml") continue;
        EXPECT_FALSE(before.StoredPart(part).isEmpty());
        EXPECT_EQ(after.StoredPart(part), before.StoredPart(part));
    }
    // In the sheet itself the formulas are kept as they were written.
    QByteArray sheet;
    ASSERT_EQ(after.ReadPart("xl/worksheets/sheet2.xml", 1 << 20, sheet, detail),
              TZipPackage::PartRead::Ok);
    EXPECT_TRUE(sheet.contains("<f>V10*2</f></c>"));
    EXPECT_TRUE(sheet.contains("<f>Q10*2</f></c>"));
}

// libzip once cloned the unchanged head of the package and freed memory it
// did not own whenever the sheet lay in the second half of the archive.
TEST_F(WorkbookExport, TheSheetIsRewrittenWhereverItLiesInThePackage) {
    for (const char* where : {"first", "middle", "last"}) {
        for (const char* size : {"small", "medium", "large"}) {
            const QString name = QStringLiteral("placed-%1-%2.xlsx").arg(where, size);
            SCOPED_TRACE(name.toStdString());
            const QString path = Copy(name.toLatin1().constData(), "placed.xlsx");
            TZipPackage before, after;
            QString detail;
            ASSERT_TRUE(before.Open(FileBytes(path), detail));
            ASSERT_FALSE(Export(path).Failed());
            ASSERT_TRUE(after.Open(FileBytes(path), detail)) << detail.toStdString();
            ASSERT_EQ(after.PartNames(), before.PartNames());
            for (const QString& part : before.PartNames()) {
                if (part.startsWith("xl/worksheets/sheet") || part == "xl/workbook.xml") continue;
                EXPECT_EQ(after.StoredPart(part), before.StoredPart(part)) << part.toStdString();
            }
            const auto sheet = Reopen(path);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(Shown(*sheet, "U10"), "KLEX DN15");
            EXPECT_EQ(Shown(*sheet, "B14"), "Boiler room east wing");
        }
    }
}

TEST_F(WorkbookExport, TheWorkbookStillOpensInOpenpyxl) {
    const QString path = Copy("calc.xlsm", "calc.xlsm");
    ASSERT_FALSE(Export(path).Failed());
    QProcess check;
    check.start(VELKOR_PYTHON, {VELKOR_CHECK_WORKBOOK, path, "U10", "V10", "W10", "V11", "X10"});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"'KLEX DN15'", "123.5", "2.2", "None", "'=V10*2'", "unprotected",
                           "Intro,QalvixCalc"}));
}

TEST_F(WorkbookExport, ProtectionIsLiftedOnlyByItsPassword) {
    struct Case {
        const char* workbook;
        const char* password;
        TFailureCode code;
    };
    const Case cases[] = {
        {"protected-legacy.xlsx", "PelmoKrantD", {}},
        {"protected-legacy.xlsx", "pelmokrantd", WorkbookErrorCode::WrongPassword},
        {"protected-sha512.xlsx", "PelmoKrantD", {}},
        {"protected-sha512.xlsx", "PelmoKrant", WorkbookErrorCode::WrongPassword},
        {"calc.xlsx", "anything", {}},  // not protected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.workbook) + " " + c.password);
        const QString path = Copy(c.workbook, "protected.xlsx");
        const QByteArray original = FileBytes(path);
        settings.SheetPassword = c.password;
        const TFailure error = Export(path);
        EXPECT_EQ(error.Code, c.code);
        EXPECT_FALSE(TerminalMessage(error).contains(c.password));
        if (error.Failed()) {
            EXPECT_EQ(FileBytes(path), original);
            continue;
        }
        TFailure reopened;
        const auto workbook =
            TXlsxWorkbook::Open(path, FileBytes(path), CalculatorSheetName, {}, reopened);
        ASSERT_TRUE(workbook);
        EXPECT_FALSE(workbook->Protection().has_value());  // stays unprotected
        EXPECT_EQ(Shown(*workbook, "U10"), "KLEX DN15");
    }
}

TEST_F(WorkbookExport, AFailedExportLeavesTheWorkbookAsItWas) {
    struct Case {
        const char* name;
        std::function<void(WorkbookExport&)> arrange;
        TFailureCode code;
        const char* workbook = "calc.xlsx";
    };
    const Case cases[] = {
        {"column beyond the sheet", [](WorkbookExport& t) { t.settings.ExportFinalFlow = 16385; },
         WorkbookErrorCode::OutsideSheet},
        {"rows beyond the sheet", [](WorkbookExport& t) { t.settings.FirstLine = 1048575; },
         WorkbookErrorCode::OutsideSheet},
        {"stopped on the second line", [](WorkbookExport& t) { t.host.StopAfter = 2; }, {}},
        {"no LibreOffice for an .xls", [](WorkbookExport&) {}, WorkbookErrorCode::NoXlsWriter,
         "calc.xls"},
        {"no sheet QalvixCalc", [](WorkbookExport&) {}, WorkbookErrorCode::NoCalculatorSheet,
         "no-sheet.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = {};
        host.StopAfter = -1;
        c.arrange(*this);
        const QString path = Copy(c.workbook, "target");
        const QByteArray original = FileBytes(path);
        TWorkbookExchange exchange = Exchange();
        exchange.OfficeProgram = Path("no-office/soffice");
        if (c.code == TFailureCode{})  // a stop, which is no failure
            EXPECT_THROW(ExportWorkbook(exchange, *project, path), OperationStopped);
        else
            EXPECT_EQ(ExportWorkbook(exchange, *project, path).Code, c.code);
        EXPECT_EQ(FileBytes(path), original);
    }
}

QByteArray UnpackedPart(const QString& path, const QString& part) {
    TZipPackage package;
    QString detail;
    QByteArray bytes;
    if (!package.Open(FileBytes(path), detail) ||
        package.ReadPart(part, 1 << 24, bytes, detail) != TZipPackage::PartRead::Ok)
        ADD_FAILURE() << part.toStdString() << ": " << detail.toStdString();
    return bytes;
}

// V10:V20 hold one shared formula whose master V10 the export overwrites:
// V15 to V20 keep the formula, each written out, and the calculation chain
// forgets the cells that no longer hold one.
TEST_F(WorkbookExport, SharedFormulasOutliveTheirMaster) {
    AddBranch(1, 7.0, 1.0);
    AddBranch(1, 8.0, 1.0);
    const QString path = Copy("formulas.xlsx", "formulas.xlsx");
    ASSERT_FALSE(Export(path).Failed());
    const QByteArray sheet = UnpackedPart(path, "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(sheet.contains(R"(<c r="V14"><v>8</v></c>)")) << sheet.toStdString();
    for (int row = 15; row <= 20; ++row)
        EXPECT_TRUE(
            sheet.contains(QStringLiteral(R"(<c r="V%1"><f>Q%1*2</f></c>)").arg(row).toUtf8()))
            << row;
    // Every cached result goes: they were those of the old values.
    EXPECT_TRUE(sheet.contains(R"(<c r="X10" s="1"><f>V10*2</f></c>)"));
    EXPECT_FALSE(sheet.contains("t=\"shared\""));
    const QByteArray chain = UnpackedPart(path, "xl/calcChain.xml");
    EXPECT_TRUE(chain.contains(R"(<c r="B1" i="1"/><c i="2" r="V15"/><c r="V16"/>)"))
        << chain.toStdString();
    EXPECT_FALSE(chain.contains(R"("V10")"));
    EXPECT_FALSE(chain.contains(R"("V14")"));
    EXPECT_TRUE(chain.contains(R"(<c r="X10"/>)"));
}

// Formulas on other sheets may read the written columns: they keep their
// formulas and lose the results of the old values, as the calculator's do; a
// sheet without formulas is copied as it was stored.
TEST_F(WorkbookExport, EverySheetsFormulasLoseTheirOldResults) {
    const QString path = Copy("formulas.xlsx", "formulas.xlsx");
    TZipPackage before;
    QString detail;
    ASSERT_TRUE(before.Open(FileBytes(path), detail));
    ASSERT_TRUE(UnpackedPart(path, "xl/worksheets/sheet3.xml").contains("<v>20</v>"));
    ASSERT_FALSE(Export(path).Failed());
    struct Case {
        const char* sheet;
        const char* cell;
        const char* formula;
    };
    const Case cases[] = {
        {"Summary", "A1", "<f>QalvixCalc!V10</f></c>"},
        {"Summary", "A2", "<f>SUM(QalvixCalc!V10:V14)</f></c>"},
        {"Intro", "B1", "<f>1+1</f></c>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        TFailure error;
        const auto sheet = TXlsxWorkbook::Open(path, FileBytes(path), c.sheet, {}, error);
        ASSERT_TRUE(sheet) << TerminalMessage(error).toStdString();
        const auto at = ParseCellReference(QString::fromLatin1(c.cell));
        EXPECT_TRUE(sheet->Cell(at->Row, at->Column).Uncalculated);
        EXPECT_TRUE(UnpackedPart(path, sheet->SheetPart()).contains(c.formula));
    }
    TFailure error;
    EXPECT_EQ(TXlsxWorkbook::Open(path, FileBytes(path), "Intro", {}, error)->Cell(1, 1).Shown(),
              "Read me first");

    const QString plain = Copy("other-sheet-plain.xlsx", "plain.xlsx");
    ASSERT_TRUE(before.Open(FileBytes(plain), detail));
    ASSERT_FALSE(Export(plain).Failed());
    TZipPackage after;
    ASSERT_TRUE(after.Open(FileBytes(plain), detail));
    EXPECT_EQ(after.StoredPart("xl/worksheets/sheet1.xml"),
              before.StoredPart("xl/worksheets/sheet1.xml"));
}

// Another sheet that cannot be read fails the export, which then changes
// nothing, rather than leave its old results standing.
TEST_F(WorkbookExport, ADamagedOtherSheetIsSaidAndChangesNothing) {
    const QString path = Copy("other-sheet-damaged.xlsx", "damaged.xlsx");
    const QByteArray original = FileBytes(path);
    const TFailure error = Export(path);
    EXPECT_EQ(error.Code, WorkbookErrorCode::Damaged);
    EXPECT_EQ(error.Path, path);
    EXPECT_TRUE(error.Detail.startsWith("xl/worksheets/sheet1.xml")) << error.Detail.toStdString();
    EXPECT_EQ(FileBytes(path), original);
}

// A calculation chain of nothing but replaced formulas cannot stay empty:
// it goes, with its relationship and its content type.
TEST_F(WorkbookExport, AnEmptiedCalculationChainIsRemoved) {
    AddBranch(1, 7.0, 1.0);
    AddBranch(1, 8.0, 1.0);
    const QString path = Copy("formulas-own-chain.xlsx", "formulas.xlsx");
    ASSERT_TRUE(UnpackedPart(path, "[Content_Types].xml").contains("calcChain"));
    ASSERT_FALSE(Export(path).Failed());
    TZipPackage after;
    QString detail;
    ASSERT_TRUE(after.Open(FileBytes(path), detail));
    EXPECT_FALSE(after.Contains("xl/calcChain.xml"));
    EXPECT_FALSE(UnpackedPart(path, "[Content_Types].xml").contains("calcChain"));
    EXPECT_FALSE(UnpackedPart(path, "xl/_rels/workbook.xml.rels").contains("calcChain"));
    EXPECT_TRUE(UnpackedPart(path, "xl/_rels/workbook.xml.rels").contains("sharedStrings"));
    EXPECT_TRUE(Reopen(path));
}

// The workbook is marked to be calculated in full when it is opened; the
// rest of workbook.xml stays byte for byte.
TEST_F(WorkbookExport, TheWorkbookIsCalculatedWhenOpened) {
    struct Case {
        const char* workbook;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"formulas.xlsx", R"(<calcPr calcId="191029"/>)",
         R"(<calcPr fullCalcOnLoad="1" calcId="191029"/>)"},
        {"formulas-no-calcpr.xlsx", "</sheets></workbook>",
         R"(</sheets><calcPr fullCalcOnLoad="1"/></workbook>)"},
        {"formulas-calc-off.xlsx", R"(<calcPr fullCalcOnLoad='0' calcId="1"/>)",
         R"(<calcPr fullCalcOnLoad="1" calcId="1"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook);
        const QString path = Copy(c.workbook, "formulas.xlsx");
        QByteArray expected = UnpackedPart(path, "xl/workbook.xml");
        ASSERT_TRUE(expected.contains(c.before));
        expected.replace(c.before, c.after);
        ASSERT_FALSE(Export(path).Failed());
        EXPECT_EQ(UnpackedPart(path, "xl/workbook.xml"), expected);
    }
}

// What a spreadsheet program shows after the export: LibreOffice converts
// the exported workbook, calculating it, and the values are read back.
TEST_F(WorkbookExport, LibreOfficeShowsTheNewResults) {
    const QString office = FindOfficeProgram({});
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    AddBranch(1, 7.0, 1.0);
    AddBranch(1, 8.0, 1.0);
    for (const char* workbook : {"formulas.xlsx", "formulas.xls"}) {
        SCOPED_TRACE(workbook);
        const QString path = Copy(workbook, workbook);
        TWorkbookExchange exchange = Exchange();
        const TFailure error = ExportWorkbook(exchange, *project, path);
        ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
        TFailure converted;
        const QString calculated =
            ConvertWithOffice(office, path, Path("calculated"), "xlsx", 60000, host, converted);
        ASSERT_FALSE(converted.Failed()) << TerminalMessage(converted).toStdString();
        const auto sheet = Reopen(calculated);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(Shown(*sheet, "V10"), "123.5");
        EXPECT_EQ(Shown(*sheet, "X10"), "247");  // V10*2 of the new value, not 40
        EXPECT_EQ(Shown(*sheet, "V14"), "8");
        EXPECT_EQ(Shown(*sheet, "V15"), "30");  // Q15*2: the shared formula lives on
        EXPECT_EQ(Shown(*sheet, "V20"), "40");
        // Another sheet reading the written cells shows their new values.
        const auto summary =
            TXlsxWorkbook::Open(calculated, FileBytes(calculated), "Summary", {}, converted);
        ASSERT_TRUE(summary) << TerminalMessage(converted).toStdString();
        EXPECT_EQ(Shown(*summary, "A1"), "123.5");  // not 20
        EXPECT_EQ(Shown(*summary, "A2"), "143.5");  // 123.5 + 5 + 7 + 8, not 120
    }
}

// A stand-in for LibreOffice's converter: .xls to .xlsx gives a copy of
// calc.xlsx (the .xls's own content), .xlsx to .xls keeps the package as it
// is, unless a failure or another result is asked for.
QString FakeOffice(const QString& folder, const QString& failure = {},
                   const QString& toLegacy = QStringLiteral(R"(cp "$s" "$o/$b.xls")")) {
    const QString path = folder + "/soffice";
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "while [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;; "
                                "--outdir) o=$2; shift;; -*) ;; *) s=$1;; esac; shift; done\n"
                                "%1\n"
                                "b=$(basename \"$s\"); b=${b%.*}; mkdir -p \"$o\"\n"
                                "case $f in xlsx) cp '%2' \"$o/$b.xlsx\";; xls:*) %3;; esac\n")
                     .arg(failure, Workbook("calc.xlsx"), toLegacy)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST_F(WorkbookExport, AnXlsIsSavedThroughLibreOffice) {
    const QString path = Copy("calc.xls", "calc.xls");
    TWorkbookExchange exchange = Exchange();
    exchange.OfficeProgram = FakeOffice(Path(""));
    const TFailure error = ExportWorkbook(exchange, *project, path);
    ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
    const auto sheet = Reopen(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Shown(*sheet, "U10"), "KLEX DN15");
    EXPECT_EQ(Shown(*sheet, "V10"), "123.5");
}

TEST_F(WorkbookExport, WhatLibreOfficeGetsWrongLeavesTheXlsAsItWas) {
    struct Case {
        const char* name;
        QString failure, toLegacy;
        const char* detail;
    };
    const Case cases[] = {
        {"fails", "echo 'conversion failed' >&2; exit 1", R"(cp "$s" "$o/$b.xls")",
         "conversion failed"},
        {"writes nothing", "", "true", ""},
        {"writes garbage", "", R"(echo garbage > "$o/$b.xls")", "does not read back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Copy("calc.xls", "calc.xls");
        const QByteArray original = FileBytes(path);
        TWorkbookExchange exchange = Exchange();
        exchange.OfficeProgram = FakeOffice(Path(""), c.failure, c.toLegacy);
        const TFailure error = ExportWorkbook(exchange, *project, path);
        EXPECT_EQ(error.Code, WorkbookErrorCode::XlsWriterFailed);
        EXPECT_TRUE(error.Detail.contains(c.detail)) << error.Detail.toStdString();
        // The user's workbook, never LibreOffice's temporary copy of it.
        EXPECT_EQ(error.Path, path);
        EXPECT_EQ(FileBytes(path), original);
    }
}

}  // namespace
}  // namespace velkor::test
