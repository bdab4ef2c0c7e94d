// velkor project set / add-branch / delete-branch: the branch page's checks
// and messages on a project file, values in the display units, branches
// numbered from 1, and the file untouched whenever anything is refused.

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "device/ValveDatabase.h"
#include "project/BranchFields.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "tests/device/ValveFixture.h"
#include "tests/transfer/CliRunner.h"

namespace velkor {
namespace {

using test::CliRun;

// Gives each test its own directory with a three-branch project and a valve cache. Tests change
// the project through Run, which starts the real tool, and then look at the result on disk with
// Read or Bytes.
class VelkorEdit : public ::testing::Test {
  protected:
    test::TempDir dir;
    TDeviceTextCodec codec;
    // Path uses dir, so dir has to be declared, and thereby constructed, before this member.
    QString file = Path("plant.proj");

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    // Three branches on "A-Preset" (presetting 0..6), and the valve cache.
    void SetUp() override {
        // Set before the codec is used for the valve database, the names and the file, so that all
        // of them are made with the same language.
        codec.DeviceLanguage = 3;
        TValveDatabase valves(codec);
        test::FillDatabase(valves, test::DemoMakers());
        // An empty name joined to dir is the directory itself, so the cache lies beside the
        // project in the directory that Run hands to the tool.
        ASSERT_TRUE(valves.WriteValveCache(Path("")));
        TProjectDocument document;
        TProject& project = document.Project();
        SetProjectName(project, codec, "Plant");
        for (int i = 0; i < 3; ++i) {
            // Inserting after i - 1 gives -1, 0, 1, so branch i lands at index i, which the lines
            // below rely on.
            InitBranch(project, InsertBranch(project, i - 1));
            SetBranchName(project.Branches[std::size_t(i)], codec,
                          QStringLiteral("Riser %1").arg(i + 1));
            // Flows of 100, 200 and 300 tell the branches apart.
            project.Branches[std::size_t(i)].Request_Flow = 100.0 * (i + 1);
        }
        ASSERT_FALSE(document.WriteProjectFile(file, codec).Failed());
    }

    CliRun Run(QStringList args) const {
        args.insert(2, file);
        // No simulator is started for these tests; the verbs work on the file.
        return test::RunVelkor(args, "usb", dir);
    }

    QByteArray Bytes() const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Parses the file directly instead of asking velkor to show it, so the tests judge what was
    // saved. A failed read is recorded as a test failure, and the project is returned all the
    // same.
    std::unique_ptr<TProject> Read() const {
        auto project = std::make_unique<TProject>();
        EXPECT_FALSE(ReadProjectFile(*project, file, codec).Failed());
        return project;
    }

    // The index counts from 0, while --branch counts from 1: index 1 is branch 2.
    QString Name(const TProject& project, int index) const {
        return BranchName(project.Branches[std::size_t(index)], codec);
    }
};

TEST_F(VelkorEdit, SetTakesValuesInTheDisplayUnitsAndKeepsTheRest) {
    // Both decimal marks are covered: "0,5" in flow unit 2 is stored as 500 and "12.5" in pressure
    // unit 2 as 12500, a factor of 1000 each. Manufacturer and valve are given by name and have to
    // be resolved through the cache.
    const CliRun run = Run({"project",         "set",     "--branch",           "2",
                            "--name",          "Riser B", "--request-flow",     "0,5",
                            "--flow-unit",     "2",       "--final-pressure",   "12.5",
                            "--pressure-unit", "2",       "--manufacturer",     "Beta",
                            "--valve",         "B-Two",   "--final-presetting", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("written: branch 2 \"Riser B\"")) << run.out.toStdString();
    const auto project = Read();
    const TBranch& b = project->Branches[1];
    EXPECT_EQ(Name(*project, 1), "Riser B");
    EXPECT_NEAR(double(b.Request_Flow), 500.0, 1e-3);  // 0.5 m3/h
    EXPECT_NEAR(double(b.Final_Pressure), 12500.0, 1e-3);
    EXPECT_DOUBLE_EQ(double(b.Final_Presetting), 3.0);
    // The position that Beta's B-Two has in the fixture's valve database; a change to the demo
    // makers can move it.
    EXPECT_EQ(b.Valve_Index, 3);
    EXPECT_EQ(double(project->Branches[0].Request_Flow), 100.0) << "other branches stay";

    // An empty value clears it, as an emptied field on the page does.
    ASSERT_EQ(Run({"project", "set", "--branch", "2", "--request-flow", ""}).exitCode, 0);
    // Clearing stores the NoValue marker, which is how an unset flow is told from an entered
    // number.
    EXPECT_EQ(double(Read()->Branches[1].Request_Flow), NoValue);
}

// Whatever is refused, the file keeps every byte.
TEST_F(VelkorEdit, ARefusedEditLeavesTheFileUntouched) {
    // Status 1 goes with values and names that are refused, status 2 with arguments that do not
    // fit the verb: a missing option or a branch number outside 1 to 3. The presetting of 6.5 lies
    // just above the valve's range of 0 to 6, and B-One is looked up under the wrong maker.
    const struct {
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {{"project", "set", "--branch", "1", "--final-flow", "lots"},
         1,
         "Final flow is not a number"},
        {{"project", "set", "--branch", "1", "--final-presetting", "6.5"},
         1,
         "Please fill valid presetting"},
        {{"project", "set", "--branch", "1", "--initial-pressure", "-250"},
         1,
         "Please fill valid pressure"},
        {{"project", "set", "--branch", "3", "--name", ""}, 1, "Please fill name"},
        {{"project", "set", "--branch", "1", "--manufacturer", "Gamma", "--valve", "G"},
         1,
         "no manufacturer Gamma"},
        {{"project", "set", "--branch", "1", "--manufacturer", "Alpha", "--valve", "B-One"},
         1,
         "no valve B-One of Alpha"},
        {{"project", "set", "--branch", "4", "--name", "x"}, 2, "--branch"},
        {{"project", "set", "--branch", "0", "--name", "x"}, 2, "--branch"},
        {{"project", "set", "--name", "x"}, 2, "--branch N is required"},
        {{"project", "add-branch", "--final-flow", "1"}, 2, "--name"},
        {{"project", "add-branch", "--name", "New", "--final-flow", "-3"},
         1,
         "Please fill valid flow"},
        {{"project", "delete-branch", "--branch", "9"}, 2, "--branch"},
    };
    // Taken once for all cases, as none of them may change the file.
    const QByteArray before = Bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(VelkorEdit, AddAndDeleteNumberBranchesAsTheTreeDoes) {
    // --after 0 means before the first branch, so the new one becomes number 1 and the three
    // risers move up by one.
    CliRun run =
        Run({"project", "add-branch", "--name", "First", "--after", "0", "--request-flow", "40"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without --after the branch goes to the end, here as number 5, index 4.
    run = Run({"project", "add-branch", "--name", "Last", "--manufacturer", "Alpha", "--valve",
               "A-Plain"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto project = Read();
    ASSERT_EQ(BranchCount(*project), 5);
    EXPECT_EQ(Name(*project, 0), "First");
    EXPECT_NEAR(double(project->Branches[0].Request_Flow), 40.0, 1e-4);
    EXPECT_EQ(Name(*project, 1), "Riser 1");
    EXPECT_EQ(Name(*project, 4), "Last");
    EXPECT_EQ(project->Branches[4].Valve_Index, 1);

    // After the insertion at the front, number 2 is "Riser 1". Deleting it moves "Riser 2" from
    // index 2 to index 1.
    run = Run({"project", "delete-branch", "--branch", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("branch 2 \"Riser 1\" deleted")) << run.out.toStdString();
    project = Read();
    ASSERT_EQ(BranchCount(*project), 4);
    EXPECT_EQ(Name(*project, 1), "Riser 2");
}

// A project imported from a workbook is locked: no verb changes it.
TEST_F(VelkorEdit, ALockedProjectIsNotEdited) {
    {
        // The lock is set on the parsed project and written back through a document, so the file
        // differs from the fixture's in being locked.
        auto project = Read();
        SetLocked(*project, true);
        TProjectDocument document;
        document.Project() = *project;
        ASSERT_FALSE(document.WriteProjectFile(file, codec).Failed());
    }
    // Read after the lock is written, since that is the state the refused verbs must preserve.
    const QByteArray locked = Bytes();
    // The arguments are otherwise valid, with branch 1 present and names given, so the lock is
    // what refuses them.
    for (const QStringList& args : {QStringList{"project", "set", "--branch", "1", "--name", "x"},
                                    QStringList{"project", "add-branch", "--name", "x"},
                                    QStringList{"project", "delete-branch", "--branch", "1"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("The project is locked and cannot be changed"))
            << run.err.toStdString();
        EXPECT_EQ(Bytes(), locked);
    }
}

}  // namespace
}  // namespace velkor
