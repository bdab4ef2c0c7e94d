// velkor project check, run as a program: its exit status answers "balanced?".

#ifdef VELKOR_CLI

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>
#include <vector>

#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/CliRunner.h"
#include "tests/xml/TestDocuments.h"

namespace velkor {
namespace {

using test::PathText;
using test::TempDir;

// Runs the check in a temporary folder of its own that vanishes on return. Project files therefore
// have to be passed with their full path.
test::CliRun RunCheck(const QStringList& arguments) {
    const TempDir dir;
    return test::RunVelkor(QStringList{"project", "check"} + arguments, "", dir);
}

// A project file of branches given as (requested, final) flows in l/h.
QString WriteProject(const TempDir& dir, const char* name,
                     const std::vector<std::pair<double, double>>& flows) {
    // The codec is set up before any text is stored, since the project name, the branch names and
    // the file all go through it.
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 3;
    TProjectDocument document;
    TProject& project = document.Project();
    SetProjectName(project, codec, "Clinic");
    for (std::size_t i = 0; i < flows.size(); ++i) {
        // Inserting after i - 1 appends the branch, with -1 for the first. InitBranch then empties
        // the fields this helper does not set, so they do not hold leftovers when the file is
        // written.
        const int index = InsertBranch(project, static_cast<int>(i) - 1);
        InitBranch(project, index);
        SetBranchName(project.Branches[index], codec, QStringLiteral("Riser %1").arg(i + 1));
        project.Branches[index].Request_Flow = flows[i].first;
        project.Branches[index].Final_Flow = flows[i].second;
    }
    const QString path = PathText(dir / name);
    EXPECT_FALSE(WriteProjectFile(project, path, codec).Failed());
    return path;
}

// The exit status has one value per kind of answer: 0 balanced, 3 out of the band, 4 incomplete, 2
// for a band that is refused and 1 for a file that cannot be read. Scripts can act on it without
// reading the output.
TEST(ProjectCheck, ExitStatusSaysWhetherTheProjectIsBalanced) {
    TempDir dir;
    const QString balanced = WriteProject(dir, "balanced.proj", {{200, 190}, {300, 330}});
    // 331 of 300 is about 110.3 percent and just outside the default band, while the 330 used
    // above is exactly 110 percent and still within. A band up to +15 takes 331 in.
    const QString outOfBand = WriteProject(dir, "over.proj", {{200, 190}, {300, 331}});
    const QString unmeasured = WriteProject(dir, "open.proj", {{200, 200}, {300, NoValue}});
    const QString undesigned = WriteProject(dir, "undesigned.proj", {{NoValue, 200}});
    const QString invalid = WriteProject(dir, "invalid.proj", {{200, 190}, {300, 3.4e38}});
    // The first branch is 50 percent low and the second unmeasured; the expected status 3 shows
    // which of the two findings wins.
    const QString mixed = WriteProject(dir, "mixed.proj", {{200, 100}, {300, NoValue}});
    const struct {
        const char* Name;
        QStringList Arguments;
        int Status;
    } cases[] = {
        {"within the default band", {balanced}, 0},
        {"one branch over", {outOfBand}, 3},
        {"a wider band takes it in", {outOfBand, "--band", "-10,15"}, 0},
        {"band written with =", {outOfBand, "--band=-5,+5"}, 3},
        {"one branch not measured is incomplete", {unmeasured}, 4},
        {"nothing to judge is incomplete", {undesigned}, 4},
        {"an invalid flow is never balanced", {invalid}, 4},
        {"out of the band outweighs not measured", {mixed}, 3},
        {"a band that is no band", {balanced, "--band", "10,-10"}, 2},
        {"a band no engineer means", {balanced, "--band", "-10,1e308"}, 2},
        {"a file that is not there", {PathText(dir / "none.proj")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::CliRun run = RunCheck(c.Arguments);
        EXPECT_EQ(run.exitCode, c.Status) << run.out.toStdString() << run.err.toStdString();
    }
}

// The demo instrument holds ten branches within and two not yet measured.
TEST(ProjectCheck, TheDemoProjectIsIncomplete) {
    // The simulator has to stay alive until the pull has finished, so it is declared first and
    // lives to the end of the test.
    test::SimProcess sim({"--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    const TempDir dir;
    const test::CliRun pull = test::RunVelkor({"project", "pull", "demo.proj"}, device, dir);
    // Asserted because a failed pull leaves no demo.proj, and the check would then report a file
    // error instead of a verdict.
    ASSERT_EQ(pull.exitCode, 0) << pull.err.toStdString();
    // Runs in the folder of the pull, so the bare file name finds the file that was just written.
    const test::CliRun run = test::RunVelkor({"project", "check", "demo.proj"}, "", dir);
    EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Verdict:      Incomplete")) << run.out.toStdString();
}

TEST(ProjectCheck, TableNamesEachBranchsVerdictAndTheSummaryTheWhole) {
    TempDir dir;
    // The six branches cover within, too high, too low, not measured, too low by four hundredths
    // of a percent, and invalid.
    const QString path = WriteProject(
        dir, "p.proj",
        {{200, 200}, {200, 260}, {200, 100}, {200, NoValue}, {200, 179.92}, {200, 3.4e38}});
    const test::CliRun run = RunCheck({path});
    EXPECT_EQ(run.exitCode, 3);
    const QStringList lines = run.out.split('\n');
    // Finds the first line with the given beginning. The searches for table rows include the space
    // after the number, so "1 " cannot match a row 10. When nothing matches, the empty string
    // makes the checks on it fail.
    const auto lineOf = [&lines](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start)) return line;
        return QString();
    };
    EXPECT_TRUE(lineOf("1 ").endsWith("Within tolerance"));
    EXPECT_TRUE(lineOf("2 ").contains("+30.0") && lineOf("2 ").endsWith("Flow too high"));
    EXPECT_TRUE(lineOf("3 ").contains("-50.0") && lineOf("3 ").endsWith("Flow too low"));
    EXPECT_TRUE(lineOf("4 ").endsWith("Not measured"));
    // 179.92 of 200 is shown with two decimals because -10.0 would look like a value on the edge
    // of the band.
    EXPECT_TRUE(lineOf("5 ").contains("-10.04") && lineOf("5 ").endsWith("Flow too low"));
    EXPECT_TRUE(lineOf("6 ").contains("-----") && lineOf("6 ").endsWith("Invalid value"));
    // Runs of spaces are collapsed first, so the check does not depend on column alignment.
    EXPECT_EQ(lineOf("Verdict:").simplified(), "Verdict: Not balanced");
    // Sorted by size regardless of sign, and numbered from 1 as in the table: the third branch at
    // -50 comes before the second at +30.
    EXPECT_TRUE(lineOf("Largest deviations:").contains("#3 -50.0 %  #2 +30.0 %"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(ProjectCheck, JsonCarriesEveryFigure) {
    TempDir dir;
    const QString path = WriteProject(dir, "p.proj", {{200, 170}, {100, NoValue}, {0, 50}});
    const test::CliRun run = RunCheck({path, "--json"});
    EXPECT_EQ(run.exitCode, 3);
    QJsonParseError error{};
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    // Asserted because a text that does not parse gives an empty object, and the checks below
    // would fail without showing the cause.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(json["project"].toString(), "Clinic");
    EXPECT_EQ(json["band"]["lower_percent"].toDouble(), -10);
    const QJsonArray branches = json["branches"].toArray();
    ASSERT_EQ(branches.size(), 3);
    EXPECT_EQ(branches[0]["verdict"].toString(), "under");
    // 170 of 200 is 85 percent, which is a deviation of -15.
    EXPECT_DOUBLE_EQ(branches[0]["ratio_percent"].toDouble(), 85);
    EXPECT_DOUBLE_EQ(branches[0]["deviation_percent"].toDouble(), -15);
    EXPECT_EQ(branches[0]["requested_flow"].toDouble(), 200);
    EXPECT_EQ(branches[1]["verdict"].toString(), "not_measured");
    // The value for an empty flow must not reach the reader as a number. The key has to be present
    // as well, because Qt reports a missing key as undefined and not as null.
    EXPECT_TRUE(branches[1]["final_flow"].isNull());
    EXPECT_TRUE(branches[1]["ratio_percent"].isNull());
    // A design flow of 0 is treated like a missing one, so 50 is not divided by zero.
    EXPECT_EQ(branches[2]["verdict"].toString(), "no_design_flow");
    const QJsonObject summary = json["summary"].toObject();
    EXPECT_EQ(summary["verdict"].toString(), "not_balanced");
    EXPECT_EQ(summary["counts"]["under"].toInt(), 1);
    EXPECT_EQ(summary["counts"]["not_measured"].toInt(), 1);
    EXPECT_EQ(summary["counts"]["no_design_flow"].toInt(), 1);
    // This index counts from 1, so it refers to the element at position 0 of the branches array.
    EXPECT_EQ(summary["largest_deviations"][0]["index"].toInt(), 1);
}

}  // namespace
}  // namespace velkor

#endif
