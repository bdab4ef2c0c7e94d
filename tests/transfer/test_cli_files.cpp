// What velkor reads and writes besides its arguments: an output never
// replaces one of its inputs, the display units come from Velkordesk's
// settings file, and a project file beyond the project's table is warned
// about.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "tests/support/SimProcess.h"
#include "tests/transfer/CliRunner.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::RunVelkor;

// Takes a path and not just a name, so files in subdirectories such as cache/valves.bin can be
// reached too.
QString PathIn(const test::TempDir& dir, const fs::path& name) {
    return QString::fromStdString((dir / name).string());
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Contents(const test::TempDir& dir, const fs::path& name) {
    QFile file(PathIn(dir, name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed assertion here leaves just this helper: the failure is
// recorded, but the calling test goes on.
void WriteBytes(const test::TempDir& dir, const fs::path& name, const QByteArray& bytes) {
    QFile file(PathIn(dir, name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A project of `branches` branches with a design flow of 25 l/h each.
void WriteProject(const test::TempDir& dir, const fs::path& name, int branches) {
    TDeviceTextCodec codec;
    // The tests that read these files back compare numbers and units, not names; the language
    // still has to be set before the first name is encoded.
    codec.DeviceLanguage = 3;
    TProjectDocument document;
    TProject& project = document.Project();
    SetProjectName(project, codec, "Orbis tower");
    for (int i = 0; i < branches; ++i) {
        // Inserting after i - 1 starts at the front with -1 and then appends, so the branches
        // stand in the order of their numbers.
        const int index = InsertBranch(project, i - 1);
        InitBranch(project, index);
        SetBranchName(project.Branches[std::size_t(index)], codec,
                      QStringLiteral("Riser %1").arg(i));
        project.Branches[std::size_t(index)].Request_Flow = 25.0;
    }
    ASSERT_FALSE(document.WriteProjectFile(PathIn(dir, name), codec).Failed());
}

// An output can meet an input under the same name, through a symbolic link, through a hard link or
// by a roundabout path. Each case must be refused before anything is written, with the input named
// in the message.
TEST(VelkorFiles, AnOutputThatIsOneOfTheInputsIsRefusedAndTheInputKept) {
    test::SimProcess sim({"--seed-demo"});
    test::TempDir dir;
    WriteProject(dir, "a.proj", 2);
    // A real record from the simulator, so the record verbs have a valid input and the overwrite
    // is the one reason to refuse.
    ASSERT_EQ(RunVelkor({"records", "pull", "r.r780"}, "sim:" + sim.SocketPath(), dir).exitCode, 0);
    // This is no workbook. If the import tried to parse it before comparing the paths, it would
    // fail with a different message.
    WriteBytes(dir, "book.xlsx", "not read: refused before");
    fs::create_directory(dir / "cache");
    WriteBytes(dir, "cache/valves.bin", "cache");
    // The symbolic link has a name unlike its target's, so comparing the arguments as text would
    // not find the match.
    fs::create_symlink(dir / "r.r780", dir / "link.pdf");
    // A hard link has no target to resolve: it is a second name for the same file, which shows
    // only in the file's identity.
    fs::create_hard_link(dir / "a.proj", dir / "hard.pdf");
    const struct {
        QStringList Args;
        const char* Input;
    } cases[] = {
        {{"project", "handover", "a.proj", "--pdf", "a.proj"}, "a.proj"},
        {{"project", "handover", "a.proj", "--pdf", "link.pdf", "--record", "r.r780"}, "r.r780"},
        {{"project", "handover", "a.proj", "--pdf", "cache/valves.bin", "--cache", "cache"},
         "valves.bin"},
        {{"project", "report", "a.proj", "--pdf", "hard.pdf"}, "a.proj"},
        {{"project", "report", "a.proj", "--pdf", "./sub/../a.proj"}, "a.proj"},
        {{"records", "report", "r.r780", "--pdf", "link.pdf"}, "r.r780"},
        {{"records", "export", "r.r780", "--csv", "r.r780"}, "r.r780"},
        {{"workbook", "import", "book.xlsx", "book.xlsx"}, "book.xlsx"},
        {{"workbook", "export", "a.proj", "hard.pdf"}, "a.proj"},
    };
    // The path ./sub/../a.proj resolves only if sub exists.
    fs::create_directory(dir / "sub");
    // Both snapshots are taken after the set-up and hold for all cases, so damage done by one case
    // shows in the checks that follow.
    const QByteArray project = Contents(dir, "a.proj");
    const QByteArray record = Contents(dir, "r.r780");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CliRun run = RunVelkor(c.Args, "sim:" + sim.SocketPath(), dir);
        // The refusal counts as wrong usage, status 2, and not as a failed run.
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.Input)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("would be overwritten")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(Contents(dir, "a.proj"), project);
        EXPECT_EQ(Contents(dir, "r.r780"), record);
        EXPECT_EQ(Contents(dir, "book.xlsx"), QByteArray("not read: refused before"));
        // The valve cache is an input of the handover as well, so an output aimed at it is refused
        // like one aimed at the project.
        EXPECT_EQ(Contents(dir, "cache/valves.bin"), QByteArray("cache"));
    }
    // Through a link, both names are given.
    const CliRun linked =
        RunVelkor({"records", "report", "r.r780", "--pdf", "link.pdf"}, "usb", dir);
    EXPECT_TRUE(linked.err.contains("link.pdf")) << linked.err.toStdString();
}

// An installed velkor (a prefix with share/velkor/language) reads
// Velkordesk's settings from XDG_CONFIG_HOME.
class InstalledVelkor : public ::testing::Test {
  protected:
    test::TempDir root;
    test::TempDir work;
    // Built from root, which therefore has to be declared first. The part below config is where
    // velkor looks under XDG_CONFIG_HOME.
    fs::path settings = root / "config" / "velkor" / "velkordesk.ini";

    // Lays out usr/bin beside usr/share/velkor/language, so the copied program finds itself in an
    // installed prefix. The settings directory is made but left empty; tests write the file
    // themselves.
    void SetUp() override {
        fs::create_directories(root / "usr" / "bin");
        fs::create_directories(root / "usr" / "share" / "velkor" / "language");
        fs::create_directories(settings.parent_path());
        fs::copy_file(VELKOR_CLI_EXECUTABLE, root / "usr" / "bin" / "velkor");
        WriteProject(work, "a.proj", 1);
    }

    // Points the configuration and data directories into root, so the settings of whoever runs the
    // tests have no influence. A run that passes 20 s is recorded as a failure, and its result is
    // still returned.
    CliRun Run(const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        const CliRun run =
            test::RunProgram(QString::fromStdString((root / "usr" / "bin" / "velkor").string()),
                             args, env, QString::fromStdString(work.Path().string()), 20000);
        if (!run.ended) ADD_FAILURE() << "velkor did not end within 20 s";
        return run;
    }

    void WriteSettings(const QByteArray& bytes) const {
        QFile file(QString::fromStdString(settings.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(InstalledVelkor, UnitsComeFromVelkordesksSettingsUnlessGiven) {
    // The shown values are 25 l/h converted: 25 / 1000 / 60 is 0.000417 m3/min, 25 / 60 is 0.4
    // l/min, and 25 / 3.785 is 6.6 gal/h. Flow=40 ends as gal/h while pressure, absent from that
    // file, keeps its default of kPa.
    const struct {
        const char* Name;
        QByteArray Settings;  // empty: no file
        QStringList Options;
        const char* Flow;
        const char* Pressure;
        const char* Shown;  // 25 l/h in the flow unit
    } cases[] = {
        {"no settings file", {}, {}, "[l/h]", "[kPa]", "25.0"},
        {"the window's units", "[Units]\nFlow=1\nPressure=0\n", {}, "[m3/min]", "[Pa]", "0.000417"},
        {"a unit beyond its list", "[Units]\nFlow=40\n", {}, "[gal/h]", "[kPa]", "6.6"},
        {"no units in the file", "[Options]\nLanguage=1\n", {}, "[l/h]", "[kPa]", "25.0"},
        {"options win",
         "[Units]\nFlow=1\nPressure=0\n",
         {"--flow-unit", "4", "--pressure-unit", "5"},
         "[l/min]",
         "[bar]",
         "0.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the previous case's settings, so a case without settings really runs without a
        // file. Removing a file that is not there is no error.
        fs::remove(settings);
        if (!c.Settings.isEmpty()) WriteSettings(c.Settings);
        const CliRun run = Run(QStringList{"project", "show", "a.proj"} << c.Options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Requested flow ") + c.Flow))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.Pressure)) << run.out.toStdString();
        // The two spaces before and the newline after pin the whole last column, so 25.0 cannot
        // match inside a longer number such as 125.0.
        EXPECT_TRUE(run.out.contains(QStringLiteral("  ") + c.Shown + '\n'))
            << run.out.toStdString();
    }
}

// The handover report, which an engineer signs, shows the flows in the units
// the window shows them: 25 l/h in m3/min is 0.000417, not 0.0.
TEST_F(InstalledVelkor, TheHandoverReportTakesTheSettingsUnits) {
    // The PDF is checked through its text, which needs an outside program; where that is missing
    // the test is skipped and does not fail.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext) missing";
    WriteSettings("[Units]\nFlow=1\nPressure=0\n");
    const CliRun run = Run({"project", "handover", "a.proj", "--pdf", "out.pdf"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QProcess text;
    // -layout keeps the columns of the page apart and the final "-" sends the text to standard
    // output, where the test reads it.
    text.start("pdftotext", {"-layout", PathIn(work, "out.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pages.contains("m3/min, Pa")) << pages.toStdString();
    EXPECT_TRUE(pages.contains("0.000417")) << pages.toStdString();
    // The spaces around it make this look for a standalone 0.0, which is what the flow would be if
    // rounded to one decimal in m3/min.
    EXPECT_FALSE(pages.contains(" 0.0 ")) << pages.toStdString();
}

// A settings file that is a FIFO or a link to /dev/zero is not read: the
// verb neither hangs nor aborts, and shows l/h and kPa.
TEST_F(InstalledVelkor, ASettingsFileThatIsNoRegularFileIsPassedOver) {
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A tool
    // that tried would run into the 20 s limit in Run.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    CliRun run = Run({"project", "show", "a.proj"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("[l/h]")) << run.out.toStdString();
    // The FIFO has to go first, because a symbolic link cannot be created over an existing name.
    fs::remove(settings);
    // /dev/zero has no end, so reading it whole would go on until memory ran out.
    fs::create_symlink("/dev/zero", settings);
    run = Run({"project", "show", "a.proj"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("[l/h]")) << run.out.toStdString();
}

// A file of 1,501 branches is read as the instrument holds it, its first
// 1,500, and says so.
TEST(VelkorFiles, BranchesBeyondTheProjectsTableAreWarnedAbout) {
    test::TempDir dir;
    // Exactly full: this file is both the source of the oversized one and the counterpart that
    // must bring no warning.
    WriteProject(dir, "full.proj", MaxBranches);
    // The file is UTF-16: one more <Branch> element, a copy of the first.
    const QByteArray bytes = Contents(dir, "full.proj");
    // The byte count is halved because each UTF-16 code unit takes two bytes.
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // Whole lines, with their indentation, which gives an element its depth.
    const qsizetype first = text.lastIndexOf(u'\n', text.indexOf("<Branch>")) + 1;
    // The range from first to end runs from the start of the line with <Branch> to just past the
    // newline after its </Branch>, so the copy is made of complete lines.
    const qsizetype end = text.indexOf(u'\n', text.indexOf("</Branch>", first)) + 1;
    // A search that finds nothing gives -1, which the + 1 turns into 0. These two checks stop the
    // test before it copies the wrong text.
    ASSERT_GT(first, 0);
    ASSERT_GT(end, first);
    // The copy goes in right behind the original, which makes 1501 elements.
    text.insert(end, text.mid(first, end - first));
    WriteBytes(dir, "over.proj",
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    const struct {
        QStringList Args;
        int Status;
    } cases[] = {
        {{"project", "show", "over.proj"}, 0},
        {{"project", "show", "--json", "over.proj"}, 0},
        {{"project", "report", "--text", "over.proj"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CliRun run = RunVelkor(c.Args, "usb", dir);
        EXPECT_EQ(run.exitCode, c.Status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("over.proj holds 1501 branches")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("only the first 1500 are used")) << run.err.toStdString();
        // Runs the same command on the full file. With 1500 branches it must end alike but say
        // nothing about branches, so the warning is shown to start just past the limit.
        QStringList full = c.Args;
        full.replace(full.indexOf("over.proj"), "full.proj");
        const CliRun whole = RunVelkor(full, "usb", dir);
        EXPECT_EQ(whole.exitCode, c.Status);
        EXPECT_FALSE(whole.err.contains("branches")) << whole.err.toStdString();
    }
    // Written back, such a file would lose its last branch: it is not edited.
    const QByteArray over = Contents(dir, "over.proj");
    // Deleting one branch would bring the count down to 1500, yet the edit is still refused, with
    // status 1 and the file unchanged.
    const CliRun edit =
        RunVelkor({"project", "delete-branch", "over.proj", "--branch", "1"}, "usb", dir);
    EXPECT_EQ(edit.exitCode, 1);
    EXPECT_TRUE(edit.err.contains("holds 1501 branches")) << edit.err.toStdString();
    EXPECT_EQ(Contents(dir, "over.proj"), over);
}

}  // namespace
}  // namespace velkor
