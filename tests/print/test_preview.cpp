// The print preview and the report flow: printer set-up, build, preview and
// printing, with the cursor and the preview restored on every path.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "lang/Lang.h"
#include "output/PrintPreview.h"
#include "tests/print/PreviewAnswer.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/units/QStringPrinter.h"

namespace velkor::test {
namespace {

// Drives the preview window with scripted keys and a scripted prompt, and checks what it shows,
// what it returns and whether a PDF file appears. The fixture's preview, prompt and temporary
// folder are built anew for each test, so report lines carry over only within one test. A modal
// test creates its answer before the preview opens, so that the answer is in place when the modal
// call runs, and reads what was shown after the call returns. The paging test shows the window
// without a modal call and scrolls it itself. The flow test sends a small report through RunReport
// once per case.
const QString LongLine = QString("Project              : ") + QString(72, 'x');  // 95

class PreviewTest : public ::testing::Test {
  protected:
    TTiskF preview;
    TScriptedPrompt prompt;
    TempDir dir;

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    // Sends the output to a PDF file, so no real printer is needed and the file's existence tells
    // whether printing took place.
    void PrintTo(const QString& path) {
        preview.Printer().setOutputFormat(QPrinter::PdfFormat);
        preview.Printer().setOutputFileName(path);
    }
};

TEST_F(PreviewTest, ShowsTheLinesUnwrappedInAFixedPitchFont) {
    preview.Report().AddReportLine(LongLine);
    preview.Report().AddPageBreak();
    preview.Report().AddReportLine("second page");
    preview.resize(300, 400);  // narrower than the long line
    PreviewAnswer answer(preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.ShowModal());
    EXPECT_TRUE(answer.Shown());
    EXPECT_EQ(answer.ShownText(), LongLine + "\n\f\n\nsecond page");
    EXPECT_EQ(preview.R_Out->lineWrapMode(), QPlainTextEdit::NoWrap);
    // One block per report line: the long line, the form feed, the empty line and the second
    // page's text. The break alone accounts for two of them.
    EXPECT_EQ(preview.R_Out->document()->blockCount(), 4);
    EXPECT_TRUE(preview.R_Out->isReadOnly());
    // QFontInfo describes the font really in use, while QFont would only tell which one was asked
    // for.
    EXPECT_TRUE(QFontInfo(preview.R_Out->font()).fixedPitch());
    EXPECT_EQ(preview.StatusBar1->currentMessage(), "Page 1 / 2");
}

// "Page n / m" names the page on screen, not the one holding the caret: the
// page that begins in the view, else the one at its top, the last at the end.
TEST_F(PreviewTest, PageNumberFollowsTheView) {
    constexpr int LinesAPage = 70;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) preview.Report().AddPageBreak();
        for (int line = 0; line < LinesAPage; ++line)
            preview.Report().AddReportLine(QString("page %1 line %2").arg(page).arg(line));
    }
    // No modal call here, so the test can send keys and move the scroll bar between its checks.
    preview.show();
    preview.ShowReport();
    QPlainTextEdit& text = *preview.R_Out;
    ASSERT_GT(text.verticalScrollBar()->pageStep(), 10);  // lines in view
    // With a whole page or more in view, the second page could show from the start and the first
    // check would fail.
    ASSERT_LT(text.verticalScrollBar()->pageStep(), LinesAPage);
    const auto message = [&] { return preview.StatusBar1->currentMessage(); };
    EXPECT_EQ(message(), "Page 1 / 3");

    // Page down until the second page's head comes into view: the caret
    // stays on the first page's lines.
    QScrollBar& bar = *text.verticalScrollBar();
    while (bar.value() + bar.pageStep() <= LinesAPage) QTest::keyClick(&text, Qt::Key_PageDown);
    EXPECT_LT(text.textCursor().blockNumber(), LinesAPage);
    EXPECT_EQ(message(), "Page 2 / 3");

    // The second page's middle at the top, the third not yet begun.
    bar.setValue(LinesAPage + 10);
    EXPECT_EQ(message(), "Page 2 / 3");
    bar.setValue(bar.maximum());
    EXPECT_EQ(message(), "Page 3 / 3");
    while (bar.value() > 0) QTest::keyClick(&text, Qt::Key_PageUp);
    EXPECT_EQ(message(), "Page 1 / 3");
    preview.hide();
}

TEST_F(PreviewTest, EnterPrintsEscapeCancels) {
    // The first pair spells out its type, from which the list's element type is deduced. Return is
    // the main key, Enter the one on the keypad.
    for (const auto& [key, print] :
         {std::pair{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}}) {
        // A new answer for each round, while the preview is reused and so must open again after it
        // was closed.
        PreviewAnswer answer(preview, key);
        EXPECT_EQ(preview.ShowModal(), print) << key;
    }
}

TEST_F(PreviewTest, CaptionsInTheCurrentLanguage) {
    TempDir languageDir;
    // The closing slash is needed because file names are appended to this string directly.
    const QString folder = QString::fromStdString(languageDir.Path().string()) + "/";
    for (const char* name : {"messages.ini", "messages_uk.txt", "messages_de.txt"})
        ASSERT_TRUE(QFile::copy(QString(VELKOR_LANGUAGE_SOURCE "/") + name, folder + name));
    TLanguages languages(folder);
    languages.LoadLanguageList();
    languages.SetCurrentLanguage(2);  // German
    ASSERT_TRUE(languages.LoadCatalog());
    // Declared after languages, so it is destroyed first and never outlives the object it was
    // given.
    const TCatalogScope scope(languages);
    preview.CmAkt();
    EXPECT_EQ(preview.windowTitle(), "Druckvorschau");
    EXPECT_EQ(preview.Cancel->text(), Translate("Cancel"));
    EXPECT_EQ(preview.Print->text(), Translate("Print"));
    // The two checks above would also pass if nothing were translated at all. This one proves that
    // the German catalogue is in use.
    EXPECT_NE(preview.Print->text(), "Print");
    // A screen reader reads every control by its translated caption.
    EXPECT_EQ(AccessibleName(preview.R_Out), "Bericht");
    EXPECT_EQ(UnnamedControls(&preview), QStringList());
}

// --- the report flow -------------------------------------------------------------

struct FlowCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    PromptButton setup;  // the answer to the printer set-up
    bool failBuild;      // the build throws after its first line
    // Has no effect when the set-up is cancelled, as the preview does not open then.
    Qt::Key previewKey;  // how the preview is closed
    const char* pdf;     // the printer's PDF file, relative to the test folder
    ReportOutcome outcome;
    QStringList messages;  // the messages shown
    bool printed;          // the PDF file exists
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class ReportFlowTest : public PreviewTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ReportFlowTest, SetupBuildPreviewPrint) {
    const FlowCase& c = GetParam();
    // Stands for a report left from before: a cancelled set-up must leave it in place.
    preview.Report().AddReportLine("earlier report");
    // Calls the fixture's member: name lookup stops at the class, so the free PrintTo for FlowCase
    // is not considered.
    PrintTo(Path(c.pdf));
    prompt.Script(c.setup);
    PreviewAnswer answer(preview, c.previewKey);
    const ReportOutcome outcome =
        RunReport(preview, prompt, TPageMargins{}, "Site: 1/2", [&](TReport& report) {
            // The builder itself clears the report. When the set-up is cancelled it does not run,
            // and the earlier line survives.
            report.Clear();
            report.AddReportLine("first");
            if (c.failBuild) throw std::runtime_error("out of paper in memory");
            report.AddReportLine("second");
        });
    EXPECT_EQ(outcome, c.outcome);
    // The colon and the slash each become an underscore and the blanks stay. This holds for a
    // cancelled set-up too.
    EXPECT_EQ(preview.Printer().docName(), "Site_ 1_2");  // fit for a file name
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_FALSE(prompt.Shown().isEmpty());
    EXPECT_EQ(prompt.Shown().front().kind, ShownPrompt::Kind::Printer);
    // The first text belongs to the printer set-up, so only those behind it are compared with the
    // expected messages.
    EXPECT_EQ(prompt.ShownTexts().mid(1), c.messages);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QFile::exists(Path(c.pdf)), c.printed);
    if (c.setup == PromptButton::Cancel) {
        EXPECT_FALSE(answer.Shown());
        EXPECT_EQ(preview.Report().Lines(), QStringList{"earlier report"});
    } else {
        EXPECT_TRUE(answer.Shown());
        // A build that throws keeps the lines added before the exception, and these are still
        // previewed.
        EXPECT_EQ(answer.ShownText(), c.failBuild ? "first" : "first\nsecond");
    }
}

// In PrintError the folder "missing" is never created, so the preview is accepted but writing
// fails. In the last case the exception's text is shown as a message, yet the outcome is still
// Printed.
INSTANTIATE_TEST_SUITE_P(Paths, ReportFlowTest,
                         ::testing::Values(FlowCase{"SetupCancelled",
                                                    PromptButton::Cancel,
                                                    false,
                                                    Qt::Key_Return,
                                                    "r.pdf",
                                                    ReportOutcome::NotBuilt,
                                                    {},
                                                    false},
                                           FlowCase{"PreviewCancelled",
                                                    PromptButton::Ok,
                                                    false,
                                                    Qt::Key_Escape,
                                                    "r.pdf",
                                                    ReportOutcome::Cancelled,
                                                    {},
                                                    false},
                                           FlowCase{"Printed",
                                                    PromptButton::Ok,
                                                    false,
                                                    Qt::Key_Return,
                                                    "r.pdf",
                                                    ReportOutcome::Printed,
                                                    {},
                                                    true},
                                           FlowCase{"PrintError",
                                                    PromptButton::Ok,
                                                    false,
                                                    Qt::Key_Return,
                                                    "missing/r.pdf",
                                                    ReportOutcome::PrintFailed,
                                                    {"Print error"},
                                                    false},
                                           FlowCase{"FailedBuildStillPreviews",
                                                    PromptButton::Ok,
                                                    true,
                                                    Qt::Key_Return,
                                                    "r.pdf",
                                                    ReportOutcome::Printed,
                                                    {"out of paper in memory"},
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor::test
