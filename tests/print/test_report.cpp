// The report lines and the two reports built from them, line by line.

#include <gtest/gtest.h>

#include <functional>

#include "output/ProjectReport.h"
#include "records/RecordsReport.h"
#include "tests/print/ReportFixture.h"
#include "units/Units.h"

namespace velkor::test {
namespace {

// --- report lines -------------------------------------------------------------

struct LinesCase {
    const char* name;
    // Fills an empty report; the test then compares all the lines at once.
    std::function<void(TReport&)> build;
    // Finished lines only. Text still pending must not turn up here.
    QStringList lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ReportLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReportLinesTest, BuildsExactly) {
    TReport report;
    GetParam().build(report);
    EXPECT_EQ(report.Lines(), GetParam().lines);
    // Each case has to end with nothing pending, whether the last call was a flush, a whole line
    // or one after a page break.
    EXPECT_TRUE(report.ReportLine().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ReportLinesTest,
    ::testing::Values(LinesCase{"CellsPadToEighteen",
                                [](TReport& r) {
                                    // Each cell is 18 wide: "ab" gets 16 blanks behind it and "cd"
                                    // 16 before it, which makes 32 blanks between them and a line
                                    // of 36.
                                    r.AddCellLeft("ab");
                                    r.AddCellRight("cd");
                                    r.FlushReportLine();
                                },
                                {"ab                                cd"}},
                      LinesCase{"LongTextsAreNotCut",
                                [](TReport& r) {
                                    // At 22 and 20 characters both texts exceed the cell. They get
                                    // no padding, and no blank is put between them.
                                    r.AddCellRight("Manufacturer LongValve");
                                    r.AddCellLeft("abcdefghijklmnopqrst");
                                    r.FlushReportLine();
                                },
                                {"Manufacturer LongValveabcdefghijklmnopqrst"}},
                      LinesCase{"LabelIsTwentyAndColon",
                                [](TReport& r) {
                                    // A label is padded to 20 and followed by " : ", 23 characters
                                    // in all. The second one has 26 characters and gets only the "
                                    // : ".
                                    r.AddLabel("Valve");
                                    r.AddLabel("A label longer than twenty");
                                    r.FlushReportLine();
                                },
                                {"Valve                : A label longer than twenty : "}},
                      LinesCase{"AddReportLineDropsThePendingLine",
                                [](TReport& r) {
                                    r.AddCellLeft("dropped");
                                    r.AddReportLine("kept");
                                    // Nothing is pending any more, but a flush still adds a line,
                                    // hence the empty one at the end.
                                    r.FlushReportLine();
                                },
                                {"kept", ""}},
                      LinesCase{"PageBreakIsFormFeedThenEmptyLine",
                                [](TReport& r) {
                                    r.AddReportLine("one");
                                    r.AddCellLeft("dropped");
                                    // The pending cell is lost here as well: a caller who wants to
                                    // keep it must flush before the break.
                                    r.AddPageBreak();
                                    r.AddReportLine("two");
                                },
                                {"one", "\f", "", "two"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- project report -------------------------------------------------------------

class ProjectReportTest : public ::testing::Test {
  protected:
    TDeviceTextCodec codec;
    // Takes codec in its initialiser, so codec has to be declared before it: members are
    // initialised in the order of declaration.
    TValveDatabase valves{codec};
    TReport report;

    void SetUp() override {
        // The blanks around the names are deliberate, as the report must show them trimmed: "Alpha
        // " and " A-Two  " become "Alpha A-Two".
        FillValves(valves,
                   {{"Alpha   ", {"A-One", " A-Two  "}}, {"Manufacturer", {"LongValve DN100"}}});
    }
    // Flow unit 5 prints flows in l/h, so a flow of 150 appears as "150.0 l/h".
    void Build(const TProject& project, int flowUnit = 5) {
        BuildProjectReport(report, {project, codec, valves, flowUnit});
    }
};

TEST_F(ProjectReportTest, BranchLinesWithValveFlowsAndPresettings) {
    auto project = MakeProject(codec, 2);
    TBranch& full = project->Branches[0];
    SetBranchName(full, codec, "Riser 1");
    // The index counts from 0 through the valves of all manufacturers: 0 is A-One, 1 is A-Two and
    // 2 is LongValve DN100.
    full.Valve_Index = 1;
    full.Request_Flow = 150;
    full.Initial_Flow = 187.5;
    full.Final_Flow = 150;
    full.Initial_Presetting = 3.25;
    // Prints the word "None", unlike the second branch's unset presettings, which print as blanks.
    full.Final_Presetting = PresettingNone;
    TBranch& dry = project->Branches[1];  // no flows, no presettings
    SetBranchName(dry, codec, "Dry");
    // "Manufacturer LongValve DN100" has 28 characters, so it overflows the 18 of its cell and is
    // printed in full.
    dry.Valve_Index = 2;
    Build(*project);
    const QStringList expected{
        " ",
        " ",
        " ",
        QString("Project              : Site").leftJustified(77) +
            QString("Page 1").leftJustified(18),
        "-----------------------------------------------------------------------------------",
        "Last change          : 1.2.2026 10:30    ",
        "-----------------------------------------------------------------------------------",
        "Branch               : Riser 1           ",
        "Valve                :        Alpha A-Two",
        "Requested flow       : 150.0 l/h         ",
        "Initial flow         : 187.5 l/h         Final flow           : 150.0 l/h         ",
        "Initial presetting   : 3.25              Final presetting     : None              ",
        "",
        "-----------------------------------------------------------------------------------",
        "Branch               : Dry               ",
        "Valve                : Manufacturer LongValve DN100",
        "Requested flow       :                   ",
        "Initial flow         :                   Final flow           :                   ",
        "Initial presetting   :                   Final presetting     :                   ",
        "",
    };
    // Three blank lines, the title, a rule and the date come first, then seven lines per branch,
    // from its rule to its empty line: 6 + 2 * 7 = 20.
    EXPECT_EQ(report.Lines(), expected);
}

struct PagesCase {
    int branches;
    int lines;
    int pages;
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.branches << " branches"; }

class ProjectPagesTest : public ProjectReportTest,
                         public ::testing::WithParamInterface<PagesCase> {};

// A break is made only when another branch follows, so ten branches still fit on one page and the
// eleventh opens the second.
TEST_P(ProjectPagesTest, TenBranchesAPage) {
    const PagesCase c = GetParam();
    Build(*MakeProject(codec, c.branches));
    const QStringList& lines = report.Lines();
    // Ends the test on a wrong count, before the loop below reads lines by their offset from a
    // break.
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(CountPageBreaks(lines) + 1, c.pages);
    EXPECT_EQ(report.PageCount(), c.pages);
    if (c.branches == 0) {
        // Without branches not even the title is written, only the blank line that opens the
        // report.
        EXPECT_EQ(lines, QStringList{" "});
    }
    // Each page: its first line, two blanks, then the title with its number.
    int page = 1;
    // Offsets from the form feed at i: the break's empty line at 1, the blanks at 2 and 3, the
    // title at 4. A block follows each break, so these indices stay in range.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] != "\f") continue;
        ++page;
        EXPECT_EQ(lines[i + 1], "");
        EXPECT_EQ(lines[i + 2], " ");
        EXPECT_TRUE(lines[i + 4].startsWith("Project              : Site"));
        // The title is padded to 77 characters, so the page number starts at column 77.
        EXPECT_EQ(lines[i + 4].mid(77).trimmed(), QString("Page %1").arg(page));
    }
}

// 1 blank, then per block 5 lines of head and 7 per branch, a page break of 2.
INSTANTIATE_TEST_SUITE_P(Blocks, ProjectPagesTest,
                         ::testing::Values(PagesCase{0, 1, 1}, PagesCase{1, 13, 1},
                                           PagesCase{10, 76, 1}, PagesCase{11, 90, 2},
                                           PagesCase{1500, 1 + 150 * 75 + 149 * 2, 150}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so no two cases may
                             // have the same number of branches.
                             return std::to_string(info.param.branches) + "Branches";
                         });

// A stop asked at a page break ends the build there, keeping what was built.
struct StoppingHost : TOperationHost {
    int turns = 0;
    void ShowStatus(const QString&, StatusKind) override {}
    void ProcessEvents() override { ++turns; }
    // The first turn lets the build go on, the second asks it to stop.
    bool StopRequested() const override { return turns >= 2; }
};

TEST_F(ProjectReportTest, HostGetsATurnAtEachPageBreakAndMayStop) {
    StoppingHost host;
    // 35 branches would fill four pages with three breaks, so at the second break there is still
    // work left to stop.
    const auto project = MakeProject(codec, 35);
    // The stop arrives as an exception. The report belongs to the fixture, so its lines can still
    // be checked afterwards.
    EXPECT_THROW(BuildProjectReport(report, {*project, codec, valves, 5}, &host), OperationStopped);
    EXPECT_EQ(host.turns, 2);
    EXPECT_EQ(report.PageCount(), 3);  // two breaks made, the third page not filled
}

// --- records report -------------------------------------------------------------

struct RecordsCase {
    int samples;
    int lines;
    int pages;
};

void PrintTo(const RecordsCase& c, std::ostream* os) { *os << c.samples << " samples"; }

class RecordsReportTest : public ::testing::TestWithParam<RecordsCase> {
  protected:
    TRecordStore store;
    TReport report;
};

// As wide as a table row: five cells of 18, the last of them blank.
const QString Rule90 = QString(90, '-');

// 72 and 18 characters, so the title ends flush with the rule and the page number stands over the
// fifth cell.
QString Title(int page) {
    return QString("Records").leftJustified(72) + QString("Page %1").arg(page).leftJustified(18);
}

// The first page has 1 blank, 9 header lines and 60 rows, 70 lines in all. Later pages lack the
// opening blank and take one row more.
TEST_P(RecordsReportTest, SixtyRowsOnTheFirstPageThenSixtyOne) {
    const RecordsCase c = GetParam();
    FillRecord(store, c.samples);
    const QList<QStringList> table = RecordTableRows(store, 2, 5);
    BuildRecordsReport(report, store.CurrentHeader, table);
    const QStringList& lines = report.Lines();
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(report.PageCount(), c.pages);
    const QStringList head{" ",
                           Title(1),
                           Rule90,
                           "Description          : Riser A           ",
                           "Valve                : Corlatek          ",
                           "Type                 : Clara DN65        ",
                           "Presetting           : 6.00              ",
                           Rule90,
                           QString("              Date              Time    Pressure [kPa]"
                                   "        Flow [l/h]") +
                               QString(18, ' '),
                           Rule90};
    // The ten lines before the first row, which are also the whole report when there are no
    // samples.
    EXPECT_EQ(lines.mid(0, head.size()), head);
    if (c.samples > 0) {
        // Index 10 follows the head directly. Date, time, pressure and flow are each right-aligned
        // in 18 characters.
        EXPECT_EQ(lines[10],
                  "        08.12.2026          12:00:00              12.5             150.0"
                  "                  ");
    }
    // With one page there is no form feed, and the search below would return -1.
    if (c.pages < 2) return;
    // The second page: behind the break its header, then row 61 on.
    const int brk = lines.indexOf("\f");
    // Ten lines of head and 60 rows occupy indices 0 to 69.
    EXPECT_EQ(brk, 70);
    EXPECT_EQ(lines[brk + 1], "");
    EXPECT_EQ(lines[brk + 2], Title(2));
    // The header is repeated from its first rule on: the eight lines at 2 to 9 of the head,
    // without the opening blank and the title.
    EXPECT_EQ(lines.mid(brk + 3, 8), head.mid(2, 8));
    // The break takes 2 lines and the header 9, so the row is at brk + 11. Samples are 10 seconds
    // apart: 60 steps after 12:00:00 give 12:10:00.
    EXPECT_TRUE(lines[brk + 11].contains("12:10:00"));  // row 61, the 61st sample
}

// 1 blank, 9 header lines a page, one line per row, a break of 2.
INSTANTIATE_TEST_SUITE_P(Rows, RecordsReportTest,
                         ::testing::Values(RecordsCase{0, 10, 1}, RecordsCase{60, 70, 1},
                                           RecordsCase{61, 82, 2}, RecordsCase{122, 154, 3}),
                         [](const auto& info) {
                             // The sample count alone tells the tests apart, so it must differ
                             // from case to case.
                             return std::to_string(info.param.samples) + "Samples";
                         });

struct StatusHost : TOperationHost {
    QStringList statuses;
    // Keeps the texts in order of arrival, so the test sees both their number and their sequence.
    void ShowStatus(const QString& text, StatusKind) override { statuses << text; }
};

TEST(RecordsReportProgress, StatusAtEachPageBreak) {
    TRecordStore store;
    // 60 rows fill the first page and 61 the second, which leaves 9 for a third: two breaks.
    FillRecord(store, 130);
    TReport report;
    StatusHost host;
    BuildRecordsReport(report, store.CurrentHeader, RecordTableRows(store, 2, 5), &host);
    // Each status names the page that the break ends, so the last page gets none. The parentheses
    // keep the macro from splitting the list at its comma.
    EXPECT_EQ(host.statuses, (QStringList{"Print Preview, Page 1", "Print Preview, Page 2"}));
}

}  // namespace
}  // namespace velkor::test
