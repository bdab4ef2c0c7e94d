// The velkor verbs over the device, run as a user runs them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "project/ProjectDocument.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/CliRunner.h"

namespace velkor {
namespace {

using test::CliRun;

// fileLimit goes on to RunVelkor. With the default RLIM_INFINITY there is no limit on file sizes;
// the test of refused saves passes 200 instead.
CliRun Velkor(const QStringList& args, const std::string& device, const test::TempDir& dir,
              rlim_t fileLimit = RLIM_INFINITY) {
    return test::RunVelkor(args, device, dir, fileLimit);
}

// Gives an empty array both for an empty file and for one that cannot be opened. Two missing files
// therefore compare equal, so a test that compares two files should also show that one of them has
// content.
QByteArray Contents(const test::TempDir& dir, const char* name) {
    QFile file(QString::fromStdString((dir / name).string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs verbs that need the device against a socket path nobody listens on. Failing is not enough:
// the message must be the instrument's status, and no output file may be left behind.
TEST(VelkorCli, EveryDeviceVerbSaysNotConnectedWithoutAnInstrument) {
    test::TempDir dir;
    TDeviceTextCodec codec;
    TProjectDocument document;
    const QString file = QString::fromStdString((dir / "some.proj").string());
    // The push case needs a readable project, so that its failure comes from the absent device and
    // not from an absent file.
    ASSERT_FALSE(document.WriteProjectFile(file, codec).Failed());
    // The directory is new and nothing creates none.sock in it, so the address is well formed but
    // has no simulator behind it.
    const std::string nowhere = "sim:" + (dir / "none.sock").string();
    // The push carries --yes because without it the verb stops for want of consent, as the
    // round-trip test below shows, and that would hide the device error.
    for (const QStringList& args : {QStringList{"ping"}, QStringList{"valves", "--read"},
                                    QStringList{"project", "pull", "out.proj"},
                                    QStringList{"project", "push", "--yes", "some.proj"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = Velkor(args, nowhere, dir);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains("Device is not connected!")) << run.err.toStdString();
    }
    // These are the files the pull and the valve read would have made.
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "out.proj").string())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "valves.bin").string())));
}

// The steps build on each other: the valve read fills the cache that the plain listing is compared
// with, and a.proj from the first pull is what is pushed and then pulled again as b.proj.
TEST(VelkorCli, SeededSimulatorReadsValvesAndProjectsRoundTrip) {
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;

    const CliRun valves = Velkor({"valves", "--read"}, device, dir);
    ASSERT_EQ(valves.exitCode, 0) << valves.err.toStdString();
    EXPECT_TRUE(valves.out.contains("15 manufacturers, 630 valves"));
    // The sizes are exact, so a truncated or padded cache fails as well: 126000 bytes are 200 for
    // each of the 630 valves.
    EXPECT_EQ(Contents(dir, "manufacturers.bin").size(), 289);
    EXPECT_EQ(Contents(dir, "valves.bin").size(), 126000);
    // Without --read the verb must print the same listing. The first run may print other text
    // before it, so its output is cut at "15 manufacturers" before the two are compared.
    const CliRun listed = Velkor({"valves"}, device, dir);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, valves.out.mid(valves.out.indexOf("15 manufacturers")));

    ASSERT_EQ(Velkor({"project", "pull", "a.proj"}, device, dir).exitCode, 0);
    // A push without --yes must be refused and say that nothing was written.
    const CliRun unasked = Velkor({"project", "push", "a.proj"}, device, dir);
    EXPECT_NE(unasked.exitCode, 0);
    EXPECT_TRUE(unasked.err.contains("Nothing was written"));
    ASSERT_EQ(Velkor({"project", "push", "--yes", "a.proj"}, device, dir).exitCode, 0);
    ASSERT_EQ(Velkor({"project", "pull", "b.proj"}, device, dir).exitCode, 0);
    // Contents is empty for a missing file, so this check keeps the comparison below from passing
    // on two absent files.
    EXPECT_FALSE(Contents(dir, "a.proj").isEmpty());
    EXPECT_EQ(Contents(dir, "a.proj"), Contents(dir, "b.proj"));
}

// "Ċ" and, outside Czech, "č" have line breaks as their low bytes; a tab is
// one itself. Such names once broke the files pulled from the instrument.
TEST(VelkorCli, NamesWithLineBreakLettersSurvivePushPullAndShow) {
    test::SimProcess sim({"--seed-demo"});  // its configuration says English (3)
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;
    TDeviceTextCodec english;
    // Has to agree with the simulator's configuration and with the --language 3 given to the push,
    // or the same text could be encoded differently on the two sides.
    english.DeviceLanguage = 3;
    TProjectDocument document;
    TProject& project = document.Project();
    // "Ċ" is U+010A and "č" is U+010D, so their low bytes are 0x0A (line feed) and 0x0D (carriage
    // return).
    SetProjectName(project, english, QString::fromUtf8("Ċentral č"));
    // The awkward characters stand at the start, in the middle and, in the last name, as the whole
    // text.
    const QStringList names{QString::fromUtf8("\tRiser č1"), QString::fromUtf8("Pump Ċ2"),
                            QString::fromUtf8("\tĊč")};
    for (int i = 0; i < names.size(); ++i) {
        // The second argument is the index to insert after: -1 puts the first branch at the front,
        // then 0 and 1 append, so the branches keep the order of the names.
        const int index = InsertBranch(project, i - 1);
        InitBranch(project, index);
        SetBranchName(project.Branches[std::size_t(index)], english, names[i]);
        // The flows are 250, 500 and 750. Being different, they show below that each name still
        // belongs to its own branch.
        project.Branches[std::size_t(index)].Request_Flow = 250.0 * (i + 1);
    }
    ASSERT_FALSE(
        document.WriteProjectFile(QString::fromStdString((dir / "a.proj").string()), english)
            .Failed());

    const CliRun push =
        Velkor({"project", "push", "--yes", "--language", "3", "a.proj"}, device, dir);
    ASSERT_EQ(push.exitCode, 0) << push.err.toStdString();
    const CliRun pull = Velkor({"project", "pull", "b.proj"}, device, dir);
    ASSERT_EQ(pull.exitCode, 0) << pull.err.toStdString();
    // Byte equality shows that the trip through the instrument changes nothing in the file, names
    // included.
    EXPECT_EQ(Contents(dir, "a.proj"), Contents(dir, "b.proj"));

    const CliRun show = Velkor({"project", "show", "--json", "b.proj"}, device, dir);
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(show.out.toUtf8()).object();
    // One question mark stands for each replaced character, so the length of the name stays the
    // same.
    EXPECT_EQ(json["name"].toString(), "?entral ?");
    const QJsonArray branches = json["branches"].toArray();
    // An assertion, because the loop below indexes three entries.
    ASSERT_EQ(branches.size(), 3);
    const QStringList expected{"?Riser ?1", "Pump ?2", "???"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(branches[i]["name"].toString(), expected[i]) << i;
        EXPECT_EQ(branches[i]["request_flow"].toDouble(), 250.0 * (i + 1)) << i;
    }
}

// The link breaks in the middle of the branches: of the 10 exchanges allowed, 3 go to
// configuration and header, which leaves 7 of the 18 for branches. What was read by then must not
// reach the disk.
TEST(VelkorCli, SimulatorVanishingDuringAPullWritesNoFile) {
    // Configuration and header take 3 exchanges; the branches would take 18.
    test::SimProcess sim({"--seed-demo", "--vanish-after", "10"});
    test::TempDir dir;
    const CliRun run = Velkor({"project", "pull", "a.proj"}, "sim:" + sim.SocketPath(), dir);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Device is not responding!")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "a.proj").string())));
}

// The instrument's status stays; the line below it tells a damaged frame
// (cable) from silence (firmware, a hung instrument) from an instrument that
// went away (unplugged).
TEST(VelkorCli, EachDeviceFaultShowsItsOwnCauseBelowTheStatus) {
    // Shared by all cases. None of them may succeed, so a single check after the loop covers the
    // pull's file.
    test::TempDir dir;
    const struct {
        const char* Name;
        std::vector<std::string> Faults;  // none: no simulator at all
        QStringList Args;
        const char* Status;
        const char* Cause;
    } cases[] = {
        {"no reply",
         {"--no-reply"},
         {"ping"},
         "Device is not responding!",
         "  Device not reply: nothing came back within 250 ms\n"},
        {"wrong check byte",
         {"--bad-check"},
         {"ping"},
         "Device is not responding!",
         "  Error CRC: the reply's check byte is 0x"},
        {"wrong command",
         {"--wrong-command"},
         {"ping"},
         "Device is not responding!",
         "  Error command number: the reply's command number is "},
        {"vanished",
         {"--seed-demo", "--vanish-after", "5"},
         {"project", "pull", "a.proj"},
         "Device is not responding!",
         "the simulator closed the connection"},
        {"no instrument",
         {},
         {"ping"},
         "Device is not connected!",
         "  Device not reply: the instrument could not be opened: no simulator answers at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Lives for one pass of the loop, so each fault gets a fresh simulator and the previous
        // one is gone before the next starts.
        std::unique_ptr<test::SimProcess> sim;
        if (!c.Faults.empty()) sim = std::make_unique<test::SimProcess>(c.Faults);
        const std::string device =
            "sim:" + (sim ? sim->SocketPath() : (dir / "none.sock").string());
        const CliRun run = Velkor(c.Args, device, dir);
        EXPECT_EQ(run.exitCode, 1);
        // The newline after the status pins it to the end of its line, so the cause has to follow
        // on a line of its own.
        EXPECT_TRUE(run.err.contains(QString(c.Status) + "\n")) << run.err.toStdString();
        // The causes are fragments. Those that end in a byte, a number or a path stop just before
        // it, so the test does not depend on the value.
        EXPECT_TRUE(run.err.contains(c.Cause)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "a.proj").string())));
}

// A disk that refuses the bytes makes a pull and a valve read fail with the
// reason, and the files from before stay whole.
TEST(VelkorCli, SavesTheDiskRefusesFailWithTheReasonAndKeepTheOldFiles) {
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;
    // These two runs have no size limit and produce the good files that the limited runs must not
    // damage.
    ASSERT_EQ(Velkor({"valves", "--read"}, device, dir).exitCode, 0);
    ASSERT_EQ(Velkor({"project", "pull", "a.proj"}, device, dir).exitCode, 0);
    const char* const files[] = {"a.proj", "manufacturers.bin", "valves.bin"};
    std::vector<QByteArray> before;
    for (const char* name : files) before.push_back(Contents(dir, name));

    const struct {
        QStringList Args;
        const char* File;
    } cases[] = {{{"project", "pull", "a.proj"}, "a.proj"},
                 {{"valves", "--read"}, "manufacturers.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        // The limit is smaller than what has to be saved: manufacturers.bin alone takes 289 bytes
        // with this seeding, against 200 allowed.
        const CliRun run = Velkor(c.Args, device, dir, 200);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(run.out.contains("written")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString(c.File) + " could not be saved"))
            << run.err.toStdString();
    }
    // valves.bin is compared too, although the message names manufacturers.bin: a failed valve
    // read must leave both halves of the cache as they were.
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(Contents(dir, files[i]), before[i]) << files[i];
}

}  // namespace
}  // namespace velkor
