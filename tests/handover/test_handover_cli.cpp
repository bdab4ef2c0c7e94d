// velkor project handover, run as a program: the report of a project file
// with the record files given, read back with poppler.

#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "project/ProjectFile.h"
#include "records/RecordFile.h"
#include "tests/handover/HandoverFixture.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/CliRunner.h"

namespace velkor::test {
namespace {

// Checks the handover command by what a user sees of it: the exit status, the printed text and the
// PDF it leaves. The fixture writes a project of twelve branches into a fresh folder, WriteRecord
// adds record files where a test needs them, and RunTool starts the program with those paths and a
// temporary folder of its own. The PDF is then read back through poppler.
CliRun RunTool(const QStringList& arguments) {
    const TempDir dir;
    return RunVelkor(arguments, "", dir);
}

// Samples are 5 seconds apart. The checks are EXPECT because a function that returns a value
// cannot use ASSERT. WriteRecordFile is given no record index, so the only record is selected
// before the call.
QString WriteRecord(const QString& path, const QString& description, int samples) {
    const THandoverRecord record = SiteRecord(description, samples, 5);
    TRecordStore store;
    EXPECT_TRUE(store.AddHeader(record.Header));
    for (const TZaznamData& sample : record.Samples) EXPECT_TRUE(store.AddSample(sample));
    store.SelectRecord(0);
    EXPECT_FALSE(WriteRecordFile(store, path).Failed());
    return path;
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class HandoverCli : public ::testing::Test {
  protected:
    TempDir dir;
    QString project;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so without poppler even the failure
        // cases are left out.
        if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
        TDeviceTextCodec codec;
        codec.DeviceLanguage = 3;
        project = PathText(dir / "site.proj");
        // One codec both encodes the names in SiteProject and goes to the file writer, so the two
        // agree on the device language.
        ASSERT_FALSE(WriteProjectFile(*SiteProject(codec, 12), project, codec).Failed());
    }
};

TEST_F(HandoverCli, ReportOfTheProjectWithEveryRecordGiven) {
    const QString first = WriteRecord(PathText(dir / "a.r780"), "Riser north", 300);
    const QString second = WriteRecord(PathText(dir / "b.r780"), "Riser south", 200);
    const QString pdf = PathText(dir / "handover.pdf");
    const CliRun run = RunTool({"project", "handover", project, "--pdf", pdf, "--record", first,
                                "--record", second, "--engineer", "Jana Horakova", "--company",
                                "Hydronika", "--band", "-5,5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    // The page count the program prints is held against the count pdfinfo finds in the file.
    EXPECT_TRUE(run.out.contains(QStringLiteral("%1 pages").arg(info->Pages)))
        << run.out.toStdString();
    const auto pages = PdfPages(pdf);
    ASSERT_TRUE(pages);
    const QString all = pages->join('\f');
    for (const char* text : {"Jana Horakova", "Hydronika", "-5 % to +5 %", "Record: Riser north",
                             "Record: Riser south"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    // Both places of %1 are filled by the one argument, so the last page must name itself as the
    // last, as in "Page 4 of 4".
    EXPECT_TRUE(pages->back().contains(QStringLiteral("Page %1 of %1").arg(info->Pages)));
}

// A Russian report of a Czech site: the valve names as the valve database
// holds them, the client and site as given.
TEST_F(HandoverCli, ClientSiteAndValveNamesInAnotherLanguage) {
    TDeviceTextCodec codec;
    TValveDatabase valves(codec);
    // Byte 0x8A is Š in windows-1250 and Љ in windows-1251. The maker has nine valves because the
    // project's branches refer to valve indexes 0 to 8.
    FillValves(
        valves,
        {{"\x8A"
          "umavent",
          {"SV 15", "SV 20", "SV 25", "SV 32", "SV 40", "SV 50", "SV 65", "SV 80", "SV 100"}}});
    const QString cache = PathText(dir / "cache");
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_FALSE(valves.SaveValveCache(cache).Failed());
    const QString pdf = PathText(dir / "handover.pdf");
    const CliRun run =
        RunTool({"project", "handover", project, "--pdf", pdf, "--language", "5", "--cache", cache,
                 "--client", "Městská správa budov", "--site", "Office Quay 4, Brno"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // If the PDF cannot be read, the text is empty and the expectations below fail one by one.
    const QString all = PdfPages(pdf).value_or(QStringList()).join('\f');
    for (const char* text :
         {"Šumavent SV 15", "Заказчик", "Městská správa budov", "Объект", "Office Quay 4, Brno"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    // Љ at the start would mean that the name was decoded in the code page of the report's
    // language.
    EXPECT_FALSE(all.contains(QString::fromUtf8("Љumavent")));
}

TEST_F(HandoverCli, FailuresWriteNothing) {
    const QString pdf = PathText(dir / "handover.pdf");
    // Status 2 stands for arguments that are missing or malformed, status 1 for a well-formed
    // command whose input file cannot be read.
    const struct {
        const char* Name;
        QStringList Arguments;
        int Status;
    } cases[] = {
        {"no output named", {"project", "handover", project}, 2},
        {"a band that is no band",
         {"project", "handover", project, "--pdf", pdf, "--band", "5"},
         2},
        {"a record file that is not there",
         {"project", "handover", project, "--pdf", pdf, "--record", PathText(dir / "none.r780")},
         1},
        {"a project that is not there",
         {"project", "handover", PathText(dir / "none.proj"), "--pdf", pdf},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.exitCode, c.Status) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

}  // namespace
}  // namespace velkor::test
