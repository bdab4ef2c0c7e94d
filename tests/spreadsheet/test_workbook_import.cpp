// The import: a calculator's branch lines become a locked project.

#include <QLocale>

#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "tests/spreadsheet/WorkbookFixture.h"

namespace velkor::test {
namespace {

class WorkbookImport : public WorkbookTest {
  protected:
    TFailure Import(const QString& path) { return ImportWorkbook(Exchange(), path, *project); }
};

struct ImportedLine {
    const char* name;
    int valve;
    double flow;
    double finalFlow;  // what an earlier export wrote back, or nothing
    double finalPresetting;
};

// calc.xlsx rows 10 to 14; row 15 is a gap, so row 16 never comes in.
const ImportedLine CalculatorLines[] = {
    // shared and inline strings, a number name; DN 15: +1; measured before
    {"Riser-A-1", 2, 120.5, 99.0, 9.0},
    // text flow "abc"; valve text with blanks; "3/4": +2; never measured
    {"Riser-B-2", 3, 0.0, NoValue, NoPresetting},
    // boolean name part, empty third; cached formula flow; 25; the no-value marks
    {"Pump-TRUE-", 1, 241.0, NoValue, NoPresetting},
    // "12,5" is no number in this locale; 150 holds "15"; a final flow as text
    {"Loop-x-y", 2, 0.0, 80.0, NoPresetting},
    // name cut to 16 characters; valve not found; texts that are no numbers
    {"Boiler room east", 0, 7.25, NoValue, NoPresetting},
};

TEST_F(WorkbookImport, CalculatorLinesBecomeBranchesUpToTheGap) {
    QLocale::setDefault(QLocale::c());
    for (const char* file : {"calc.xlsx", "calc.xlsm", "calc.xls"}) {
        SCOPED_TRACE(file);
        ASSERT_FALSE(Import(Workbook(file)).Failed());
        ASSERT_EQ(BranchCount(*project), 5);
        EXPECT_TRUE(IsLocked(*project));
        EXPECT_EQ(ProjectName(*project, codec), "calc");
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const TBranch& b = Branch(i);
            const ImportedLine& line = CalculatorLines[i];
            // The .xls holds the boolean as a number.
            const bool legacy = QString(file).endsWith(".xls");
            EXPECT_EQ(BranchName(b, codec), legacy && i == 2 ? "Pump-1-" : line.name);
            EXPECT_EQ(b.Valve_Index, line.valve);
            EXPECT_DOUBLE_EQ(b.Request_Flow, line.flow);
            EXPECT_EQ(b.Valve_Chksm, 0);
            EXPECT_EQ(b.Reserved, 0);
            EXPECT_DOUBLE_EQ(BranchValue(b, InitialPresettingField), 1.0);
            // Never measured is empty, not 0 (a flow of nothing, "too low").
            for (BranchFieldIndex empty :
                 {InitialPressureField, InitialFlowField, FinalPressureField})
                EXPECT_EQ(BranchValue(b, empty), NoValue);
            EXPECT_EQ(double(b.Final_Flow), line.finalFlow);
            EXPECT_EQ(double(b.Final_Presetting), line.finalPresetting);
        }
    }
}

// A formula in the final flow column is the calculator's own figure, not a
// measurement: with its result or without, the branch is not measured.
TEST_F(WorkbookImport, AFormulaIsNoMeasuredValue) {
    ASSERT_FALSE(Import(Workbook("formulas.xlsx")).Failed());
    ASSERT_EQ(BranchCount(*project), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(double(Branch(i).Final_Flow), NoValue);  // V = Q*2, its result stored
        EXPECT_EQ(double(Branch(i).Final_Presetting), NoPresetting);
    }
    settings.ExportFinalFlow = 2;  // the name column, formulas without results
    ASSERT_FALSE(Import(Workbook("uncalculated-some.xlsx")).Failed());
    EXPECT_EQ(double(Branch(0).Final_Flow), NoValue);
    EXPECT_EQ(double(Branch(1).Final_Flow), NoValue);  // "Pump" is no number
}

// What the export writes, the import reads back: a measured project goes
// through the workbook and keeps its results; what was never measured
// stays empty, so the check says "not measured", never "too low".
TEST_F(WorkbookImport, ExportedResultsComeBackAndNothingElse) {
    const QString path = Copy("calc.xlsx", "round.xlsx");
    ASSERT_FALSE(Import(path).Failed());
    project->Branches[0].Final_Flow = 118.04;
    project->Branches[0].Final_Presetting = 2.5;
    project->Branches[1].Final_Flow = NoValue;
    project->Branches[1].Final_Presetting = NoPresetting;
    ASSERT_FALSE(ExportWorkbook(Exchange(), *project, path).Failed());
    ASSERT_FALSE(Import(path).Failed());
    EXPECT_EQ(double(Branch(0).Final_Flow), 118.0);  // as the export rounds it
    EXPECT_EQ(double(Branch(0).Final_Presetting), 2.5);
    EXPECT_EQ(double(Branch(1).Final_Flow), NoValue);
    EXPECT_EQ(double(Branch(1).Final_Presetting), NoPresetting);
    EXPECT_EQ(double(Branch(1).Initial_Flow), NoValue);
}

TEST_F(WorkbookImport, RequestedFlowTextIsReadWithTheLocale) {
    struct Case {
        const char* locale;
        double comma;  // row 13: "12,5"
        double point;  // row 14: "7.25"
    };
    for (const Case& c : {Case{"C", 0.0, 7.25}, Case{"cs_CZ", 12.5, 0.0}}) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(c.locale));
        ASSERT_FALSE(Import(Workbook("calc.xlsx")).Failed());
        EXPECT_DOUBLE_EQ(Branch(3).Request_Flow, c.comma);
        EXPECT_DOUBLE_EQ(Branch(4).Request_Flow, c.point);
        EXPECT_DOUBLE_EQ(Branch(0).Request_Flow, 120.5);  // a number cell needs no locale
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(WorkbookImport, ValveSearchStepsToTheSizeVariant) {
    struct Case {
        const char* valve;
        const char* dimension;
        int index;
    };
    const Case cases[] = {
        {"KLEX", "", 1},      {"KLEX", "15", 2},    {"KLEX", "150", 2},  {"KLEX", "1/2\"", 2},
        {"KLEX", "25", 1},    {"KLEX", "3/4", 3},   {"KLEX", "DN20", 3}, {"  KLEX\n", " 15 ", 2},
        {"klex", "15", 0},                           // the search minds the case
        {"", "15", 0},                               // an empty text is in no name
        {"Pelkamo", "", 6},   {"Pelkamo", "15", 7},  // one past the database stays
        {"Nowhere", "20", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.valve) + " / " + c.dimension);
        EXPECT_EQ(FindValve(valves, c.valve, c.dimension), c.index);
    }
}

TEST_F(WorkbookImport, AtMost1500BranchesAreImported) {
    ASSERT_FALSE(Import(Workbook("rows-1600.xlsx")).Failed());
    EXPECT_EQ(BranchCount(*project), MaxBranches);
    EXPECT_EQ(BranchName(Branch(MaxBranches - 1), codec), "Line 1500-a-b");
    EXPECT_EQ(host.Statuses.size(), MaxBranches);
}

TEST_F(WorkbookImport, EveryLineShowsItsStatus) {
    ASSERT_FALSE(Import(Workbook("calc.xlsx")).Failed());
    // Five branch lines and the gap row that ends the import.
    EXPECT_EQ(host.Statuses,
              QStringList({"Importing line:1", "Importing line:2", "Importing line:3",
                           "Importing line:4", "Importing line:5", "Importing line:6"}));
}

TEST_F(WorkbookImport, AnEmptyFirstLineGivesALockedProjectWithoutBranches) {
    settings.FirstLine = 2;  // row 2 is empty
    ASSERT_FALSE(Import(Workbook("calc.xlsx")).Failed());
    EXPECT_EQ(BranchCount(*project), 0);
    EXPECT_TRUE(IsLocked(*project));
    EXPECT_EQ(ProjectName(*project, codec), "calc");
}

TEST_F(WorkbookImport, ColumnsComeFromTheSettings) {
    settings.FirstLine = 9;     // the heading row is the first branch now
    settings.ImportName1 = 18;  // the valve column holds the first name part
    settings.ImportName2 = 40;  // far right, always empty
    ASSERT_FALSE(Import(Workbook("calc.xlsx")).Failed());
    EXPECT_EQ(BranchName(Branch(0), codec), "Valve--No");
    EXPECT_EQ(BranchName(Branch(1), codec), "KLEX--1");
}

TEST_F(WorkbookImport, ProjectNameFollowsTheFileName) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"Plant.xlsx", "Plant"},
        {"Plant.xlsm", "Plant"},
        {"Plant.xls", "Plant"},
        {"Plant.XLSX", "Plant.XLSX"},  // the tests mind the case
        {"Old.xls.xlsx", "Old"},       // ".xlsx" cut, then ".xls"
        {"Plant", "Plant"},
        {"Heating of the north wing.xlsx", "Heating of the n"},  // 16 characters kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Copy("calc.xlsx", c.file);
        ASSERT_FALSE(Import(path).Failed());
        EXPECT_EQ(ProjectName(*project, codec), c.name);
    }
    EXPECT_EQ(ImportedProjectName("a.xlsx-copy"), "a.");  // found anywhere, cut at the end
}

// A workbook written by a program that does not calculate (openpyxl) holds
// formulas without results: the import names those cells, and refuses a
// workbook of which no branch could be read rather than give 0 branches.
TEST_F(WorkbookImport, FormulasWithoutResultsAreNamed) {
    ASSERT_FALSE(Import(Workbook("uncalculated-some.xlsx")).Failed());
    ASSERT_EQ(BranchCount(*project), 2);  // B10 ends nothing
    EXPECT_EQ(BranchName(Branch(0), codec), "-a-");
    EXPECT_EQ(BranchName(Branch(1), codec), "Pump-b-");
    EXPECT_TRUE(host.Statuses.contains("Cells without a calculated value: B10, Q11"))
        << host.Statuses.join('|').toStdString();

    SetProjectName(*project, codec, "Before");
    const TFailure error = Import(Workbook("uncalculated-all.xlsx"));
    EXPECT_EQ(error.Code, WorkbookErrorCode::Damaged);
    EXPECT_TRUE(error.Detail.contains("B10, B11")) << error.Detail.toStdString();
    EXPECT_EQ(ProjectName(*project, codec), "Before");
}

// A stop is no failure: it ends the import where it is asked for.
TEST_F(WorkbookImport, AStopLeavesTheProjectAsItWas) {
    SetProjectName(*project, codec, "Before");
    host.StopAfter = 3;
    EXPECT_THROW(Import(Workbook("calc.xlsx")), OperationStopped);
    EXPECT_EQ(host.Statuses.size(), 3);
    EXPECT_EQ(ProjectName(*project, codec), "Before");
    EXPECT_FALSE(IsLocked(*project));
}

}  // namespace
}  // namespace velkor::test
