// velkor project report / records report: the preview's lines on standard
// output, or a PDF file written whole or not at all.

#include <gtest/gtest.h>

#include <QFile>

#include "output/ProjectReport.h"
#include "project/ProjectFile.h"
#include "records/RecordFile.h"
#include "records/RecordsReport.h"
#include "tests/print/PdfText.h"
#include "tests/print/ReportFixture.h"
#include "tests/transfer/CliRunner.h"

namespace velkor::test {
namespace {

// Keeps a project and a record store in memory and saves the same data as files in a temporary
// folder. A test can then build the expected report in process and compare it with what the
// program makes of the files.
class ReportCliTest : public ::testing::Test {
  protected:
    TempDir dir;
    TDeviceTextCodec codec;  // what the tool uses for language 0
    TValveDatabase valves{codec};
    std::unique_ptr<TProject> project = MakeProject(codec, 11);
    TRecordStore store;

    void SetUp() override {
        codec.ApplyInterfaceLanguage(0);
        FillValves(valves, {{"Alpha", {"A-One", "A-Two"}}});
        // An empty name makes Path return the folder itself, which is where the program looks for
        // the cache. The writes are asserted because a run without these files would fail for a
        // misleading reason.
        ASSERT_TRUE(valves.WriteValveCache(Path("")));
        // Index 1 picks the second valve filled in above, so the text report has to show "Alpha
        // A-Two" for this branch.
        project->Branches[3].Valve_Index = 1;
        project->Branches[3].Request_Flow = 150;
        ASSERT_FALSE(WriteProjectFile(*project, Path("p.proj"), codec).Failed());
        FillRecord(store, 61);
        ASSERT_FALSE(WriteRecordFile(store, Path("r.r780")).Failed());
    }
    QString Path(const QString& name) const {
        return QString::fromStdString((dir / name.toStdString()).string());
    }
    CliRun Run(const QStringList& args, rlim_t fileLimit = RLIM_INFINITY) {
        return RunVelkor(args, "usb", dir, fileLimit);
    }
    // Joins the lines and closes the last one too, so a comparison covers the program's output
    // down to its final line break.
    static QString Text(const TReport& report) { return report.Lines().join('\n') + '\n'; }
};

TEST_F(ReportCliTest, TextIsThePreviewsLines) {
    TReport projectReport, recordsReport;
    // The 5 must match --flow-unit 5 in the run below. In RecordTableRows the 0 and the 5 likewise
    // stand for the --pressure-unit and --flow-unit of the second run.
    BuildProjectReport(projectReport, {*project, codec, valves, 5});
    BuildRecordsReport(recordsReport, store.CurrentHeader, RecordTableRows(store, 0, 5));
    const CliRun p = Run({"project", "report", "p.proj", "--text", "--flow-unit", "5"});
    EXPECT_EQ(p.exitCode, 0) << p.err.toStdString();
    EXPECT_EQ(p.out, Text(projectReport));
    EXPECT_TRUE(p.out.contains("Alpha A-Two"));  // from the valve cache of the folder
    const CliRun r =
        Run({"records", "report", "r.r780", "--text", "--flow-unit", "5", "--pressure-unit", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, Text(recordsReport));
}

TEST_F(ReportCliTest, LanguageTranslatesTheReport) {
    // Language 2 is German here, and finding the label of page 2 shows that the text output
    // carries the page breaks as well.
    const CliRun run = Run({"records", "report", "r.r780", "--text", "--language", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Seite 2")) << run.out.left(200).toStdString();
}

TEST_F(ReportCliTest, PdfPages) {
    for (const auto& [verb, file] : {std::pair{"project", "p.proj"}, {"records", "r.r780"}}) {
        // Both passes write out.pdf, so the second run also has to replace a finished file.
        const CliRun run = Run({verb, "report", file, "--pdf", "out.pdf"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("2 pages")) << run.out.toStdString();
        // Without the text extractor the page count is checked only through the program's own
        // message.
        if (!HavePdfToText()) continue;
        const auto pdf = ReadPdfText(Path("out.pdf"));
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->pages, 2);
    }
}

struct FailureCase {
    const char* name;
    QStringList args;
    rlim_t fileLimit;
    int exitCode;
    const char* error;  // in standard error
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReportCliFailureTest : public ReportCliTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// Puts a known out.pdf in place before the run and expects the same bytes afterwards, whether the
// run fails while writing, while reading its input or on its arguments.
TEST_P(ReportCliFailureTest, SaysWhyAndLeavesNoHalfFile) {
    const FailureCase& c = GetParam();
    QFile earlier(Path("out.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    // Closing flushes the bytes to disk before the program starts; otherwise the later comparison
    // could see an empty file.
    earlier.close();
    const CliRun run = Run(c.args, c.fileLimit);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    // Matters for the MissingFolder case, whose target is not the out.pdf compared above: the
    // folder must not be created on the way.
    EXPECT_FALSE(QFile::exists(Path("missing/out.pdf")));
}

// Exit status 1 marks a run that failed at its work, 2 a run whose arguments were refused.
// Choosing neither output and choosing both give the same message. FullDisk allows 2000 bytes, too
// few for the PDF.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReportCliFailureTest,
    ::testing::Values(
        FailureCase{"FullDisk",
                    {"project", "report", "p.proj", "--pdf", "out.pdf"},
                    2000,
                    1,
                    "Print error"},
        FailureCase{"MissingFolder",
                    {"records", "report", "r.r780", "--pdf", "missing/out.pdf"},
                    RLIM_INFINITY,
                    1,
                    "Print error"},
        FailureCase{"NoProjectFile",
                    {"project", "report", "none.proj", "--pdf", "out.pdf"},
                    RLIM_INFINITY,
                    1,
                    "none.proj"},
        FailureCase{
            "NoOutputChosen", {"records", "report", "r.r780"}, RLIM_INFINITY, 2, "--text or --pdf"},
        FailureCase{"BothOutputs",
                    {"records", "report", "r.r780", "--text", "--pdf", "out.pdf"},
                    RLIM_INFINITY,
                    2,
                    "--text or --pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor::test
