// How velkor reads its command line and where its words go: usage on --help,
// misspelt options named, results on stdout and notes on stderr, a failing
// stdout reported, file names kept as given or refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <vector>

#include "project/ProjectDocument.h"
#include "tests/support/SimProcess.h"
#include "tests/transfer/CliRunner.h"

// Needed by RunWithBytes, which passes it to posix_spawn so that the child gets the test's own
// environment.
extern char** environ;

namespace velkor {
namespace {

using test::CliRun;
using test::RunVelkor;

QString PathIn(const test::TempDir& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
}

// Saves a default project as a.proj for verbs that need a readable project file. A failed ASSERT
// returns from this helper alone; the calling test runs on without the file.
void WriteDemoProject(const test::TempDir& dir) {
    TDeviceTextCodec codec;
    TProjectDocument document;
    ASSERT_FALSE(document.WriteProjectFile(PathIn(dir, "a.proj"), codec).Failed());
}

TEST(VelkorOptions, EveryVerbAndGroupAnswersHelpWithItsUsage) {
    test::TempDir dir;
    const QStringList verbs{
        "ping",         "flash",          "valves",          "records list",   "records pull",
        "records show", "records export", "records report",  "project show",   "project pull",
        "project push", "project report", "workbook import", "workbook export"};
    for (const QString& verb : verbs) {
        SCOPED_TRACE(verb.toStdString());
        for (const char* help : {"--help", "-h"}) {
            // Splitting turns "records list" into two arguments, as a shell would, with the help
            // option last. No simulator runs in this test, so help has to be answered without an
            // instrument.
            const CliRun run = RunVelkor(verb.split(' ') << help, "usb", dir);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(run.out.startsWith("Usage: velkor " + verb)) << run.out.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
    }
    // With --help a group succeeds, and its text holds command lines such as those starting
    // "velkor records ". Bare, it is a usage error: status 2, and nothing on stdout that a pipe
    // could take for a result.
    for (const QString group : {"records", "project", "workbook"}) {
        SCOPED_TRACE(group.toStdString());
        const CliRun run = RunVelkor({group, "--help"}, "usb", dir);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("velkor " + group + " ")) << run.out.toStdString();
        const CliRun bare = RunVelkor({group}, "usb", dir);
        EXPECT_EQ(bare.exitCode, 2);
        EXPECT_TRUE(bare.out.isEmpty());
    }
    const CliRun version = RunVelkor({"--version"}, "usb", dir);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("velkor 1.")) << version.out.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(VelkorOptions, AMisspeltOptionIsNamedAndNeverTakenForAFile) {
    test::TempDir dir;
    WriteDemoProject(dir);
    // Said is a part of the message expected on stderr. Dashes are reported in two ways: "-jsn"
    // after a verb comes back as --jsn, whereas "-x" straight after a group keeps its single dash.
    const struct {
        QStringList Args;
        const char* Said;
    } cases[] = {
        {{"records", "show", "--jsn", "a.r780"}, "unknown option --jsn"},
        {{"project", "show", "a.proj", "-jsn"}, "unknown option --jsn"},
        {{"records", "export", "a.r780", "--cvs", "out"}, "unknown option --cvs"},
        {{"project", "pull", "--yes", "b.proj"}, "unknown option --yes"},
        {{"valves", "--cache"}, "missing value after '--cache'"},
        {{"records", "list", "--language", "x"}, "--language needs a whole number"},
        // A group's word followed by an option names the option.
        {{"project", "--bogus"}, "project: unknown option --bogus"},
        {{"records", "--bogus", "a.r780"}, "records: unknown option --bogus"},
        {{"workbook", "-x"}, "workbook: unknown option -x"},
        {{"project", "shw", "a.proj"}, "unknown verb 'project shw'"},
        // Values out of their range are usage errors in every verb.
        {{"project", "show", "--device-language", "15", "a.proj"}, "from 0 to 14"},
        {{"project", "check", "--device-language", "65535", "a.proj"}, "from 0 to 14"},
        {{"records", "pull", "--language", "15", "r.r780"}, "from 0 to 14"},
        {{"project", "report", "--text", "a.proj", "--language", "7"}, "there is no language 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        // Nothing listens on none.sock. The ping test gets status 1 for such an address, so the 2
        // expected here shows that the words were judged before the instrument was needed.
        const CliRun run = RunVelkor(c.Args, "sim:" + (dir / "none.sock").string(), dir);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.Said)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // A b.proj in this listing would mean that "project pull --yes b.proj" had gone on after the
    // bad option.
    EXPECT_EQ(QDir(PathIn(dir, "")).entryList(QDir::Files), QStringList{"a.proj"});
}

// Results on stdout, every status and note on stderr: the list of records is
// tab-separated lines alone, fit for a pipe.
// What N means is in the help: the instrument's languages for the device
// verbs, the language folder's for the reports; the list's seven columns.
TEST(VelkorOptions, TheHelpNamesTheLanguageNumbersAndTheListsColumns) {
    test::TempDir dir;
    // A number is checked together with its language, because the two sets number them
    // differently: Russian is 5 for the reports but 11 for the instrument. Said is a list, as one
    // help text has to hold several phrases.
    const struct {
        QStringList Args;
        std::vector<const char*> Said;
    } cases[] = {
        {{"project", "show", "--help"}, {"0 Czech", "3 English", "14 Swedish"}},
        {{"project", "pull", "--help"}, {"11 Russian", "14 Swedish"}},
        {{"valves", "--help"}, {"14 Swedish"}},
        {{"project", "report", "--help"}, {"0 English", "5 Russian"}},
        {{"project", "handover", "--help"}, {"1 Czech", "5 Russian"}},
        {{"records", "export", "--help"}, {"5 Russian"}},
        {{"records", "list", "--help"},
         {"seven", "index", "description", "valve manufacturer", "valve type", "first sample",
          "duration", "number of samples", "14 Swedish"}},
        {{"--help"}, {"14 Swedish", "5 Russian", "2 a usage error", "130"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CliRun run = RunVelkor(c.Args, "usb", dir);
        EXPECT_EQ(run.exitCode, 0);
        for (const char* said : c.Said) EXPECT_TRUE(run.out.contains(said)) << said;
    }
    // The verb list gives each list once, not with every verb.
    EXPECT_EQ(RunVelkor({"--help"}, "usb", dir).out.count("14 Swedish"), 1);
}

// ping answers the question on standard output; a failure goes to stderr.
TEST(VelkorOptions, PingAnswersOnStandardOutput) {
    test::SimProcess sim;
    test::TempDir dir;
    const CliRun up = RunVelkor({"ping"}, "sim:" + sim.SocketPath(), dir);
    EXPECT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_TRUE(up.out.startsWith("Device is connected to USB interface")) << up.out.toStdString();
    EXPECT_FALSE(up.err.contains("connected to USB")) << up.err.toStdString();
    // A socket that does not exist stands for an absent instrument. That is a failed run, status
    // 1, and not a usage error, status 2.
    const CliRun down = RunVelkor({"ping"}, "sim:" + (dir / "none.sock").string(), dir);
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_TRUE(down.out.isEmpty()) << down.out.toStdString();
    EXPECT_TRUE(down.err.contains("not connected")) << down.err.toStdString();
}

// Qt's notes for developers stay off the user's terminal.
TEST(VelkorOptions, NoQtNoteWithoutARuntimeFolder) {
    test::TempDir dir;
    WriteDemoProject(dir);
    // The variable is taken out of a copy, so only the child runs without it. Qt warns through
    // QStandardPaths when XDG_RUNTIME_DIR is unset, and the two strings looked for below are parts
    // of that warning.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    const CliRun run =
        test::RunProgram(VELKOR_CLI_EXECUTABLE, {"project", "report", "a.proj", "--pdf", "a.pdf"},
                         env, PathIn(dir, ""), 60000);
    ASSERT_TRUE(run.ended);
    const QString& err = run.err;
    EXPECT_EQ(run.exitCode, 0) << err.toStdString();
    EXPECT_FALSE(err.contains("QStandardPaths")) << err.toStdString();
    EXPECT_FALSE(err.contains("XDG_RUNTIME_DIR")) << err.toStdString();
}

TEST(VelkorOptions, RecordListIsAloneOnStandardOutput) {
    test::SimProcess sim({"--seed-demo"});
    test::TempDir dir;
    const CliRun run = RunVelkor({"records", "list"}, "sim:" + sim.SocketPath(), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The newline after the last record would leave an empty string at the end of the split.
    // Skipping empty parts makes the count equal the four demo records.
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    // Six tabs separate seven columns, so a record with an empty column must still keep its tab.
    for (const QString& line : lines) EXPECT_EQ(line.count('\t'), 6) << line.toStdString();
    EXPECT_FALSE(run.err.isEmpty());
}

TEST(VelkorOptions, AFailureNamesTheFileOnce) {
    test::TempDir dir;
    QFile bad(PathIn(dir, "bad.r780"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no record");
    bad.close();
    QFile badProject(PathIn(dir, "bad.proj"));
    ASSERT_TRUE(badProject.open(QIODevice::WriteOnly));
    badProject.write("no project");
    badProject.close();
    for (const QStringList& args :
         {QStringList{"records", "show", "bad.r780"}, QStringList{"project", "show", "bad.proj"},
          QStringList{"records", "show", "none.r780"}, QStringList{"project", "show", "none.proj"},
          QStringList{"flash", "--script", "none.script"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = RunVelkor(args, "usb", dir);
        EXPECT_EQ(run.exitCode, 1);
        // The file is the last word of each command line. Zero would leave the user without its
        // name, and two would repeat it.
        EXPECT_EQ(run.err.count(args.back()), 1) << run.err.toStdString();
    }
}

// Output that cannot be written is a failure with its reason, whatever verb
// wrote it.
TEST(VelkorOptions, AFullStandardOutputFailsEveryVerb) {
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;
    // These three runs lay down what the cases read: the valve cache, a.proj and r.r780. Were one
    // to fail, a case could end with status 1 for a missing file and not for the full output.
    ASSERT_EQ(RunVelkor({"valves", "--read"}, device, dir).exitCode, 0);
    ASSERT_EQ(RunVelkor({"project", "pull", "a.proj"}, device, dir).exitCode, 0);
    ASSERT_EQ(RunVelkor({"records", "pull", "r.r780"}, device, dir).exitCode, 0);
    const QStringList cases[] = {
        {"records", "show", "r.r780"},
        {"records", "show", "--json", "r.r780"},
        {"project", "show", "a.proj"},
        {"project", "show", "--json", "a.proj"},
        {"valves"},
        {"records", "list"},
        {"records", "report", "--text", "r.r780"},
        {"project", "report", "--text", "a.proj"},
        {"records", "export", "r.r780", "--csv", "out"},
        {"--help"},
        {"records", "show", "--help"},
        {"--version"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // /dev/full opens like a file, but a write to it fails with ENOSPC. With buffered output
        // the error may surface only at the flush, so success cannot be reported before that has
        // been checked.
        const CliRun run = RunVelkor(args, device, dir, RLIM_INFINITY, "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("the output could not be written: No space left on device"))
            << run.err.toStdString();
    }
}

// Runs velkor with arguments given as raw bytes, as a shell passes them.
int RunWithBytes(const test::TempDir& dir, std::vector<std::string> args, std::string& err) {
    // A QString argument would have to be decoded first, and bytes that are no valid text might
    // not come through unchanged. The result is the exit status, or -1 when the process could not
    // start or was ended by a signal; err receives stderr.
    const std::string errFile = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens both files itself before velkor starts. Stderr is kept for reading after the
    // exit, stdout is dropped, and there is no pipe that could fill up and block.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The program's name goes in before any pointer is taken, because inserting later could move
    // the strings and leave argv pointing at old memory. args is a copy, so the caller's list is
    // unchanged.
    args.insert(args.begin(), VELKOR_CLI_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child inherits the test's working folder, so the test moves into dir for the call. It
    // moves back right after it, before the early return below, so that later tests do not start
    // in a folder that is gone.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    std::filesystem::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Reading waits for waitpid, when the child has written all it will. The file is removed
    // afterwards because the calling test lists the folder and expects only its two files.
    QFile file(QString::fromStdString(errFile));
    if (file.open(QIODevice::ReadOnly)) err = file.readAll().toStdString();
    file.remove();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "été" in Latin-1 is no UTF-8 text: saved, it would get a mangled name and
// the tool would still say "written".
TEST(VelkorOptions, ANameThatIsNotUtf8IsRefusedAndNothingIsWritten) {
    test::SimProcess sim({"--seed-demo"});
    test::TempDir dir;
    WriteDemoProject(dir);
    ASSERT_EQ(RunVelkor({"records", "pull", "r.r780"}, "sim:" + sim.SocketPath(), dir).exitCode, 0);
    // In UTF-8 the byte 0xE9 opens a sequence of three and needs a continuation byte next, which
    // the letter t is not. The escape ends before t because t is no hexadecimal digit.
    const std::string latin1 = "\xE9t\xE9";
    const std::vector<std::string> cases[] = {
        {"records", "export", "r.r780", "--csv", latin1},
        {"records", "pull", latin1 + ".r780"},
        {"project", "show", latin1 + ".proj"},
    };
    for (const auto& args : cases) {
        std::string err;
        EXPECT_EQ(RunWithBytes(dir, args, err), 2) << err;
        EXPECT_NE(err.find("not valid text in the system's encoding"), std::string::npos) << err;
    }
    EXPECT_EQ(QDir(PathIn(dir, "")).entryList(QDir::Files), (QStringList{"a.proj", "r.r780"}));
}

// Installed (a prefix with share/velkor/language), every verb finds the valve
// cache where "valves --read" put it: the XDG data folder.
TEST(VelkorOptions, InstalledVerbsShareTheValveCacheOfValvesRead) {
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo"});
    test::TempDir root;
    const auto bin = root / "usr" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(root / "usr" / "share" / "velkor" / "language");
    std::filesystem::copy_file(VELKOR_CLI_EXECUTABLE, bin / "velkor");
    test::TempDir work;
    WriteDemoProject(work);
    // Both XDG folders point below root, so the runs use neither the data nor the configuration of
    // the user. The project lies in work, apart from the cache, so a search beside the project
    // would not find it.
    const auto run = [&](const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + sim.SocketPath()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        return test::RunProgram(QString::fromStdString((bin / "velkor").string()), args, env,
                                QString::fromStdString(work.Path().string()));
    };
    ASSERT_EQ(run({"valves", "--read"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "velkor" / "valves.bin"));
    for (const QStringList& args :
         {QStringList{"valves"}, QStringList{"workbook", "export", "a.proj", "none.xlsx"},
          QStringList{"workbook", "import", "none.xlsx", "b.proj"},
          QStringList{"project", "report", "--text", "a.proj"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun result = run(args);
        // Only the complaint about the cache counts here, so exit codes are left aside for these
        // runs.
        EXPECT_FALSE(result.err.contains("no valve cache")) << result.err.toStdString();
    }
}

}  // namespace
}  // namespace velkor
