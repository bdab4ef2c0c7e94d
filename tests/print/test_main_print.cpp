// The main window's "Print..." and "Setup printer...": the project report in
// the preview, printed with the margins of the settings; the records window
// reports in the same preview.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPrinter>

#include "output/ProjectReport.h"
#include "recordswin/RecordsWindow.h"
#include "tests/mainwin/MainFixture.h"
#include "tests/print/PdfText.h"
#include "tests/print/PreviewAnswer.h"
#include "tests/print/ReportFixture.h"

namespace velkor::test {
namespace {

class MainPrintTest : public MainWindowTest {
  protected:
    QString PdfPath() const { return Path("project.pdf"); }
    void Start() {
        MainWindowTest::Start();
        win->TiskF->Printer().setOutputFormat(QPrinter::PdfFormat);
        win->TiskF->Printer().setOutputFileName(PdfPath());
    }
};

TEST_F(MainPrintTest, PrintPreviewsTheProjectReportAndPrintsItWithTheSettingsMargins) {
    Start();
    MakeBranches(11);
    win->Settings().Margins = {40, 25, 25, 25};
    ASSERT_TRUE(win->mPrint->isEnabled());
    prompt.Script(PromptButton::Ok);
    PreviewAnswer answer(*win->TiskF, Qt::Key_Return);
    win->mPrint->trigger();
    Finish();  // built on the session's worker, then previewed

    ASSERT_TRUE(answer.Shown());
    TReport expected;
    BuildProjectReport(expected, {Project(), codec, valves, units.FlowUnit});
    EXPECT_EQ(answer.ShownText(), expected.Lines().join('\n'));
    EXPECT_TRUE(win->menuBar()->isEnabled());  // unlocked after the build
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown().front().kind, ShownPrompt::Kind::Printer);

    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto pdf = ReadPdfText(PdfPath());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pages, 2);
    const PdfWord* project = pdf->Find("Project");
    ASSERT_TRUE(project);
    // The text starts half the left margin into the printer's printable area.
    const double area = win->TiskF->Printer().pageLayout().paintRect(QPageLayout::Point).left();
    EXPECT_NEAR(project->xMin, area + 20 * 72.0 / 25.4, 0.3);
}

TEST_F(MainPrintTest, SetupPrinterAsksForThePrinterOnly) {
    Start();
    win->mSetupPrinter->trigger();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown().front().kind, ShownPrompt::Kind::Printer);
    EXPECT_EQ(prompt.Shown().front().title, "Setup printer...");
    EXPECT_FALSE(QFile::exists(PdfPath()));
}

// The main window hands its preview to the records window: one preview, one
// printer choice, one place on the screen for every report.
TEST_F(MainPrintTest, TheRecordsWindowReportsInTheSamePreview) {
    Start();
    FillRecord(WritableRecords(win->Desk()), 5);
    TRecordsF* records = win->RecordsWindow();
    records->ShowRecord();
    records->ShowModal();
    prompt.Script(PromptButton::Ok);
    PreviewAnswer answer(*win->TiskF, Qt::Key_Return);
    records->diaPrint->trigger();
    Finish();
    ASSERT_TRUE(answer.Shown());
    EXPECT_EQ(answer.Owner(), records);
    EXPECT_TRUE(QFile::exists(PdfPath()));
    records->close();
}

}  // namespace
}  // namespace velkor::test
