// velkor project show, run as a program on written and hand-edited files.

#ifdef VELKOR_CLI

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/xml/TestDocuments.h"
#include "units/Units.h"

namespace velkor {
namespace {

using test::PathText;
using test::TempDir;

// Starts the command-line program in a child process on files that each test puts in a temporary
// folder, then checks exit code, output and error text. RunShow does the launching; ShowJson adds
// --json and parses what comes back, and ExpectShowsProject compares that object with a TProject
// held in this process. The table and failure tests look at the raw text in TRun instead.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

TRun RunShow(const QStringList& arguments, const QString& locale = "C") {
    QProcess process;
    // Start from the host's environment and override only the locale. LC_ALL outranks LANG and the
    // other LC_ variables, so the host's own settings cannot decide the number format.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", locale);
    environment.insert("LANG", locale);
    process.setProcessEnvironment(environment);
    process.start(VELKOR_CLI, QStringList{"project", "show"} + arguments);
    // False on a timeout and also when the program could not start. EXPECT rather than ASSERT,
    // because ASSERT needs a function that returns void; the caller still gets whatever output was
    // collected.
    EXPECT_TRUE(process.waitForFinished(test::WaitMs)) << "velkor project show did not end";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Any text around the JSON document on standard output fails the parse. After a failed parse the
// returned object is empty, so the caller's comparisons run on and report too.
QJsonObject ShowJson(const QStringList& arguments) {
    const TRun run = RunShow(QStringList{"--json"} + arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(run.Out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
    return json.object();
}

// Names are written and expected names decoded through this same setting, so both directions agree
// on the text.
TDeviceTextCodec English() {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 3;
    return codec;
}

// The JSON of the file must be the project as the reader reads it.
void ExpectShowsProject(const QJsonObject& json, const TProject& project, int flowUnit,
                        int pressureUnit) {
    // The expected texts are formatted in this process, the shown ones in a child run with locale
    // C. Without the same locale here, a host with a decimal comma could fail the comparison.
    test::DefaultLocale locale(QLocale::C);
    EXPECT_EQ(json["name"].toString(), ProjectName(project, English()));
    EXPECT_EQ(json["last_change"].toString(), LastChange(project, English()));
    EXPECT_EQ(json["state"].toInt(), project.State);
    const QJsonArray branches = json["branches"].toArray();
    // Leaves this function on a mismatch, before the loop indexes the array by the project's
    // branch count. The calling test itself goes on.
    ASSERT_EQ(branches.size(), BranchCount(project));
    for (int i = 0; i < BranchCount(project); ++i) {
        const TBranch& branch = project.Branches[static_cast<std::size_t>(i)];
        const QJsonObject shown = branches[i]["shown"].toObject();
        EXPECT_EQ(branches[i]["name"].toString(), BranchName(branch, English()));
        EXPECT_EQ(branches[i]["valve_index"].toInt(), branch.Valve_Index);
        EXPECT_EQ(branches[i]["valve_chksm"].toInt(), branch.Valve_Chksm);
        // Each quantity appears twice in the JSON: as a plain number under its key in the branch,
        // and as formatted text under the same key in "shown".
        const struct {
            const char* Key;
            double Value;
            QString Shown;
        } values[] = {
            {"request_flow", branch.Request_Flow, FormatFlow(branch.Request_Flow, flowUnit)},
            {"initial_presetting", branch.Initial_Presetting,
             FormatPresetting(branch.Initial_Presetting)},
            {"initial_pressure", branch.Initial_Pressure,
             FormatPressure(branch.Initial_Pressure, pressureUnit)},
            {"initial_flow", branch.Initial_Flow, FormatFlow(branch.Initial_Flow, flowUnit)},
            {"final_presetting", branch.Final_Presetting,
             FormatPresetting(branch.Final_Presetting)},
            {"final_pressure", branch.Final_Pressure,
             FormatPressure(branch.Final_Pressure, pressureUnit)},
            {"final_flow", branch.Final_Flow, FormatFlow(branch.Final_Flow, flowUnit)},
        };
        for (const auto& value : values) {
            // Exact comparison with no tolerance: the number must survive both the project file
            // and the JSON without losing digits.
            EXPECT_EQ(branches[i][value.Key].toDouble(), value.Value) << i << value.Key;
            EXPECT_EQ(shown[value.Key].toString(), value.Shown) << i << value.Key;
        }
    }
}

// The expectation is the project in memory, not the file read back, so a value lost in writing
// fails as well as one lost in showing.
TEST(ProjectShow, JsonOfAWrittenFile) {
    TempDir dir;
    TProjectDocument document;
    TProject& project = document.Project();
    // Quotes and a backslash have to be escaped in the JSON and come back unchanged.
    SetProjectName(project, English(), "Boiler \"A\" \\ 1");
    StampLastChange(project);
    // 0x8080 is 32896, above 32767; narrowed to signed 16 bits it would turn into -32640.
    project.State = 0x8080;
    for (int i = 0; i < 3; ++i) InitBranch(project, InsertBranch(project, i - 1));
    SetBranchName(project.Branches[0], English(), "Riser");
    // The largest unsigned 16-bit value; read as signed it would be -1.
    project.Branches[0].Valve_Index = 65535;
    project.Branches[0].Valve_Chksm = 4321;
    // Exactly 123 + 1871/4096, so binary floating point holds it without rounding and equality is
    // a fair demand.
    project.Branches[0].Request_Flow = 123.456787109375;
    project.Branches[0].Initial_Pressure = 15000.5;
    project.Branches[0].Initial_Presetting = PresettingNone;
    // One past the limit, to check that the plain number is not clamped and the text matches
    // FormatFlow.
    project.Branches[1].Final_Flow = MaxFlow + 1;
    project.Branches[2].Final_Presetting = 3.25;
    const QString path = PathText(dir / "p.proj");
    ASSERT_FALSE(WriteProjectFile(project, path, English()).Failed());
    // Units named: a velkordesk.ini the demo left beside the programs sets others.
    ExpectShowsProject(ShowJson({path, "--flow-unit", "5", "--pressure-unit", "2"}), project,
                       LitresPerHourUnit, DefaultPressureUnit);
    // Same file, other units: only the "shown" texts may change, since the plain numbers are
    // compared with the same branch values.
    ExpectShowsProject(ShowJson({path, "--flow-unit", "1", "--pressure-unit", "0"}), project, 1, 0);
}

TEST(ProjectShow, JsonOfAHandEditedFile) {
    TempDir dir;
    const QString path = PathText(dir / "hand.proj");
    // Branch_Count says 9 but two branches follow, the second empty; one number has a decimal
    // comma, another an exponent, and most fields are absent. The command must settle all this as
    // ReadProjectFile does.
    const QString text =
        "<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\r\n"
        "<Project>\r\n\t<Name>A name of twenty chars</Name>\r\n\t<Branch_Count>9</Branch_Count>\r\n"
        "\t<Branches>\r\n\t\t<Branch>\r\n\t\t\t<Request_Flow>250,5</Request_Flow>\r\n"
        "\t\t\t<Final_Pressure>1.5e3</Final_Pressure>\r\n\t\t</Branch>\r\n"
        "\t\t<Branch>\r\n\t\t</Branch>\r\n\t</Branches>\r\n</Project>\r\n";
    test::WriteBytes(dir / "hand.proj", test::Utf16Bytes(text));
    TProjectDocument expected;
    ASSERT_FALSE(ReadProjectFile(expected.Project(), path, English()).Failed());
    // Pins the comma to a literal: "250,5" is 250.5. The comparison below would not notice a
    // misreading that the command and ReadProjectFile share.
    EXPECT_EQ(double(expected.Project().Branches[0].Request_Flow), 250.5);
    ExpectShowsProject(ShowJson({path, "--flow-unit", "5", "--pressure-unit", "2"}),
                       expected.Project(), LitresPerHourUnit, DefaultPressureUnit);
}

TEST(ProjectShow, TableFollowsTheLocale) {
    TempDir dir;
    TProjectDocument document;
    SetProjectName(document.Project(), English(), "Plant");
    InitBranch(document.Project(), InsertBranch(document.Project(), 0));
    document.Project().Branches[0].Request_Flow = 1234.5;
    const QString path = PathText(dir / "p.proj");
    ASSERT_FALSE(WriteProjectFile(document.Project(), path, English()).Failed());
    // Neither text has a thousands separator, so "1,234.5" or "1.234,5" in the table would fail.
    const struct {
        const char* Locale;
        const char* Shown;
    } cases[] = {{"C", "1234.5"}, {"de_DE.UTF-8", "1234,5"}};
    for (const auto& c : cases) {
        const TRun run = RunShow({path, "--flow-unit", "5"}, c.Locale);
        EXPECT_EQ(run.ExitCode, 0) << c.Locale;
        EXPECT_TRUE(run.Out.contains("Project:      Plant")) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains("Requested flow [l/h]")) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(c.Shown)) << c.Locale << "\n" << run.Out.toStdString();
    }
}

// Names come from files and instruments: a terminal must not receive their
// control characters, escape sequences among them.
TEST(ProjectShow, TableKeepsControlCharactersFromTheTerminal) {
    TempDir dir;
    TProjectDocument document;
    // ESC [2J is the terminal sequence that clears the screen.
    SetProjectName(document.Project(), English(), "A\x1b[2JB");
    const int at = InsertBranch(document.Project(), 0);
    InitBranch(document.Project(), at);
    // \a is the bell character, 0x07.
    SetBranchName(document.Project().Branches[at], English(), "x\ay");
    const QString path = PathText(dir / "p.proj");
    ASSERT_FALSE(WriteProjectFile(document.Project(), path, English()).Failed());
    const TRun run = RunShow({path});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(run.Out.contains(QChar(0x1b)));
    EXPECT_FALSE(run.Out.contains(QChar(0x07)));
    // Just the control character becomes a question mark; the rest of the sequence stays as
    // ordinary text.
    EXPECT_TRUE(run.Out.contains("A?[2JB")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("x?y")) << run.Out.toStdString();
}

TEST(ProjectShow, UnreadableFileGivesOneLineAndFailure) {
    TempDir dir;
    // Ends before the closing Project tag. The next file is complete but holds a word where a
    // number belongs, and none.proj is never created.
    test::WriteBytes(dir / "cut.proj",
                     test::Utf16Bytes("<?xml version = \"1.0\"?>\n<Project>\n\t<Name>x</Name>\n"));
    test::WriteBytes(dir / "bad.proj",
                     test::Utf16Bytes("<?xml?>\n<Project>\n\t<State>on</State>\n</Project>\n"));
    const struct {
        QString Path;
        const char* Reason;
    } cases[] = {{PathText(dir / "cut.proj"), "damaged"},
                 {PathText(dir / "bad.proj"), "<State> ('on') does not hold a whole number"},
                 {PathText(dir / "none.proj"), "does not exist"}};
    for (const auto& c : cases) {
        for (const QStringList& options : {QStringList{}, QStringList{"--json"}}) {
            const TRun run = RunShow(options + QStringList{c.Path});
            EXPECT_NE(run.ExitCode, 0) << c.Reason;
            // Nothing may reach standard output on failure, with --json either, so a reader of the
            // output never gets a partial document.
            EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
            EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(c.Reason)) << run.Err.toStdString();
        }
    }
}

}  // namespace
}  // namespace velkor

#endif
