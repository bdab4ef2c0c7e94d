// Printing from the records window: the table as a report through the
// program's preview, each chart as shown on one page of the chosen orientation.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QPrinter>
#include <QTabWidget>

#include "lang/ProgramEvents.h"
#include "records/RecordsReport.h"
#include "recordswin/RecordTableModel.h"
#include "recordswin/RecordsWindow.h"
#include "tests/print/PdfText.h"
#include "tests/print/PreviewAnswer.h"
#include "tests/print/ReportFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

namespace velkor::test {

namespace {

// The user's choice in the print dialog: print to a PDF file, in an orientation.
class PdfPrompt : public TScriptedPrompt {
  public:
    QString pdf;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool SetupPrinter(QPrinter& printer, const QString& title) override {
        if (!TScriptedPrompt::SetupPrinter(printer, title)) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(orientation);
        return true;
    }
};

class RecordsPrintTest : public ::testing::Test {
  protected:
    TempDir dir;
    TRecordStore store;
    TUnits units;
    PdfPrompt prompt;
    TProgramEvents events;
    QWidget owner;  // the main window, owner of the program's preview, which it hands over
    TTiskF* preview = new TTiskF(&owner);
    std::unique_ptr<TRecordsF> win;

    void SetUp() override {
        prompt.pdf = QString::fromStdString((dir / "print.pdf").string());
        FillRecord(store, 61);
        win = std::make_unique<TRecordsF>(TRecordsContext{store, units, prompt, events}, &owner);
        win->SetPreview(*preview);
        win->ShowRecord();
    }
};

// The program's preview, shown over the records window (the main window
// must not come in front of the record) and given back afterwards.
TEST_F(RecordsPrintTest, TableReportShowsInTheProgramsPreviewAndPrints) {
    owner.show();
    win->ShowModal();
    prompt.Script(PromptButton::Ok);
    PreviewAnswer answer(*preview, Qt::Key_Return);
    win->diaPrint->trigger();
    ASSERT_TRUE(answer.Shown());
    EXPECT_EQ(answer.Owner(), win.get());
    EXPECT_EQ(preview->parentWidget(), &owner);
    TReport expected;
    BuildRecordsReport(expected, store.CurrentHeader, win->TableModel().Table());
    EXPECT_EQ(answer.ShownText(), expected.Lines().join('\n'));
    EXPECT_EQ(expected.PageCount(), 2);
    EXPECT_TRUE(win->menuBar()->isEnabled());
    EXPECT_TRUE(QFile::exists(prompt.pdf));
    EXPECT_EQ(win->StatusText(), "Print Preview, Page 1");
}

TEST_F(RecordsPrintTest, CancelledSetupPrintsNothing) {
    prompt.Script(PromptButton::Cancel);
    win->ToolsP.Print->trigger();
    prompt.Script(PromptButton::Cancel);
    win->diaPrint->trigger();
    EXPECT_EQ(prompt.Shown().size(), 2);
    EXPECT_FALSE(QFile::exists(prompt.pdf));
    EXPECT_TRUE(preview->Report().Lines().isEmpty());
}

struct ChartCase {
    const char* name;
    bool pressure;
    QPageLayout::Orientation orientation;
};

void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }

class ChartPrintTest : public RecordsPrintTest, public ::testing::WithParamInterface<ChartCase> {};

// The chart fills the page between the settings' margins, its ink centred
// there, and nothing of it (the last date label included) is cut off.
TEST_P(ChartPrintTest, OnePageInTheChosenOrientationBetweenTheMargins) {
    const ChartCase& c = GetParam();
    prompt.orientation = c.orientation;
    preview->PageMargins = [] {
        return TPageMargins{.Left = 20, .Right = 20, .Top = 15, .Bottom = 15};
    };
    win->ShowModal();  // the chart prints as shown
    win->PageControl1->setCurrentWidget(c.pressure ? win->TabPressure : win->TabFlow);
    prompt.Script(PromptButton::Ok);
    (c.pressure ? win->ToolsP : win->ToolsF).Print->trigger();
    ASSERT_EQ(prompt.Shown().size(), 1);  // no message: printed
    if (!HavePdfToText() || !HavePdfToPpm()) GTEST_SKIP() << "poppler-utils is not installed";
    const auto pdf = ReadPdfText(prompt.pdf);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pages, 1);
    EXPECT_EQ(pdf->pageWidth > pdf->pageHeight, c.orientation == QPageLayout::Landscape);
    EXPECT_TRUE(pdf->Find("Riser"));  // the chart's title, drawn as text
    EXPECT_TRUE(pdf->Find("12:10"));  // the last time label, at the axis' end
    const auto ink = ReadInkMargins(prompt.pdf);
    ASSERT_TRUE(ink);
    SCOPED_TRACE(QString("ink %1 %2 %3 %4 mm")
                     .arg(ink->left)
                     .arg(ink->top)
                     .arg(ink->right)
                     .arg(ink->bottom)
                     .toStdString());
    constexpr double Tolerance = 1.0;  // millimetres
    EXPECT_GE(ink->left, 20 - Tolerance);
    EXPECT_GE(ink->right, 20 - Tolerance);
    EXPECT_GE(ink->top, 15 - Tolerance);
    EXPECT_GE(ink->bottom, 15 - Tolerance);
    // Centred between the margins, and as large as they allow one way.
    EXPECT_NEAR(ink->left, ink->right, Tolerance);
    EXPECT_NEAR(ink->top, ink->bottom, Tolerance);
    EXPECT_LT(std::min(ink->left - 20, ink->top - 15), Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartPrintTest,
                         ::testing::Values(ChartCase{"PressureLandscape", true,
                                                     QPageLayout::Landscape},
                                           ChartCase{"FlowPortrait", false, QPageLayout::Portrait}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor::test
