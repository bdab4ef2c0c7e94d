/*
 * Checks the project file in both directions: the exact text the writer produces, and what the
 * reader makes of its own files, of hand-made ones and of damaged ones. Test projects start from
 * memory filled with a pattern, so a field that the reader skipped cannot pass for one it read.
 * Two promises run through the tests: a failed read leaves the project in memory byte for byte as
 * it was, and a failed write leaves the old file on disk. Failures are examined by their code,
 * path and message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <memory>

#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/xml/TestDocuments.h"
#include "units/Units.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

using test::Declaration;
using test::DocumentText;
using test::PathText;
using test::ReadBytes;
using test::TempDir;
using test::Utf16Bytes;
using test::WriteBytes;

// Writing and reading must use the same device language, or the bytes of a name could be
// interpreted differently on the way back. The tests take their codec from here for that reason.
TDeviceTextCodec English() {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 3;
    return codec;
}

// A project whose every byte differs from what a file would give it.
std::unique_ptr<TProject> Scrambled() {
    auto project = std::make_unique<TProject>();
    // The pattern covers the count as well: it becomes 0x3C3C, or 15420, far more than the array
    // holds. The project must be reset or read into before its branches are walked.
    std::memset(project.get(), 0x3C, sizeof(TProject));
    return project;
}

// Stricter than ExpectSameContent: it includes reserved bytes and the branch slots beyond the
// count, so it suits checks that nothing was touched at all.
bool SameBytes(const TProject& a, const TProject& b) {
    return std::memcmp(&a, &b, sizeof(TProject)) == 0;
}

// Numeric fields get neighbouring but different values, so two fields exchanged by the writer or
// the reader show up. With a base of 2000, for instance, the requested flow is 2000 and the final
// flow 2006.
void FillBranch(TBranch& branch, const QString& name, std::uint16_t valve, double base) {
    SetBranchName(branch, English(), name);
    branch.Reserved = 0;
    branch.Valve_Index = valve;
    branch.Valve_Chksm = static_cast<std::uint16_t>(valve * 3);
    branch.Request_Flow = base;
    branch.Initial_Presetting = base + 1;
    branch.Initial_Pressure = base + 2;
    branch.Initial_Flow = base + 3;
    branch.Final_Presetting = base + 4;
    branch.Final_Pressure = base + 5;
    branch.Final_Flow = base + 6;
}

// Produces the same bytes on each call. Tests rely on this when they compare a project with a
// freshly built one instead of keeping a copy.
std::unique_ptr<TProject> SampleProject() {
    auto project = Scrambled();
    // Sets the count to 0 before the first insertion; the pattern would otherwise be taken for a
    // huge number of branches. Reserved bytes and unused slots keep the pattern.
    ResetProject(*project);
    // The angle brackets and the ampersand check that a name survives although these characters
    // have a meaning in markup.
    SetProjectName(*project, English(), "Boiler <&> room");
    SetLastChange(*project, English(), "7.3.2011 09:05");
    // Assigned outright because the reset clears only the lock bit and would leave the rest of the
    // pattern in the state word.
    project->State = 0x80;
    for (int i = 0; i < 3; ++i) {
        const int index = InsertBranch(*project, i - 1);
        FillBranch(project->Branches[static_cast<std::size_t>(index)],
                   QStringLiteral("Riser %1").arg(i), static_cast<std::uint16_t>(100 + i),
                   1000 * i);
    }
    // The middle branch collects the values most easily lost: the markers for empty flows,
    // pressures and presettings, values at the limits, a fraction, and the largest 16-bit valve
    // index.
    TBranch& special = project->Branches[1];
    special.Request_Flow = NoValue;
    special.Initial_Pressure = NoValue;
    special.Initial_Presetting = NoPresetting;
    special.Final_Presetting = PresettingNone;
    special.Final_Flow = MaxFlow;
    special.Final_Pressure = MinPressure;
    special.Initial_Flow = 0.25;
    special.Valve_Index = 65535;
    special.Valve_Chksm = 0;
    return project;
}

// The stored fields must agree; the reserved bytes are not in the file.
void ExpectSameContent(const TProject& read, const TProject& written) {
    EXPECT_EQ(std::memcmp(read.Name.data(), written.Name.data(), 16), 0);
    EXPECT_EQ(read.Last_Change, written.Last_Change);
    EXPECT_EQ(read.State, written.State);
    // Asserted because the loop takes the written count as its range, and comparing branches that
    // were not read would bury the real failure under many others.
    ASSERT_EQ(read.Branch_Count, written.Branch_Count);
    for (int i = 0; i < written.Branch_Count; ++i) {
        const TBranch& a = read.Branches[static_cast<std::size_t>(i)];
        const TBranch& b = written.Branches[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.Name, b.Name) << i;
        EXPECT_EQ(a.Valve_Index, b.Valve_Index) << i;
        EXPECT_EQ(a.Valve_Chksm, b.Valve_Chksm) << i;
        EXPECT_EQ(double(a.Request_Flow), double(b.Request_Flow)) << i;
        EXPECT_EQ(double(a.Initial_Presetting), double(b.Initial_Presetting)) << i;
        EXPECT_EQ(double(a.Initial_Pressure), double(b.Initial_Pressure)) << i;
        EXPECT_EQ(double(a.Initial_Flow), double(b.Initial_Flow)) << i;
        EXPECT_EQ(double(a.Final_Presetting), double(b.Final_Presetting)) << i;
        EXPECT_EQ(double(a.Final_Pressure), double(b.Final_Pressure)) << i;
        EXPECT_EQ(double(a.Final_Flow), double(b.Final_Flow)) << i;
    }
}

QString BranchText(const QString& name, const QString& flow) {
    // The given number goes into all seven measured fields, so a test may look at whichever is
    // convenient. Final_Pressure comes last, so finding it intact shows that the branch was read
    // to its end. Both texts are inserted in one step, so a percent sign in a name is not taken
    // for a placeholder.
    return QStringLiteral(
               "\t\t<Branch>\n"
               "\t\t\t<Name>%1</Name>\n"
               "\t\t\t<Valve_Index>7</Valve_Index>\n"
               "\t\t\t<Valve_Chksm>9</Valve_Chksm>\n"
               "\t\t\t<Request_Flow>%2</Request_Flow>\n"
               "\t\t\t<Initial_Pressure>%2</Initial_Pressure>\n"
               "\t\t\t<Initial_Presetting>%2</Initial_Presetting>\n"
               "\t\t\t<Initial_Flow>%2</Initial_Flow>\n"
               "\t\t\t<Final_Presetting>%2</Final_Presetting>\n"
               "\t\t\t<Final_Flow>%2</Final_Flow>\n"
               "\t\t\t<Final_Pressure>%2</Final_Pressure>\n"
               "\t\t</Branch>\n")
        .arg(name, flow);
}

QString ProjectText(const QString& branches, const QString& count = "0",
                    const QString& name = "Hand made") {
    // The count is passed separately from the branches and is not derived from them, so a test can
    // make the two disagree.
    return Declaration + QStringLiteral(
                             "<Project>\n"
                             "\t<Device>Velkor 10 User Software</Device>\n"
                             "\t<Version>0.2.4</Version>\n"
                             "\t<Name>%1</Name>\n"
                             "\t<Last_Change>1.2.2013 10:00</Last_Change>\n"
                             "\t<Branch_Count>%2</Branch_Count>\n"
                             "\t<State>0</State>\n"
                             "\t<Branches>\n"
                             "%3"
                             "\t</Branches>\n"
                             "</Project>\n")
                             .arg(name, count, branches);
}

// Gives each test its own folder and helpers for a default file p.proj. Tests put hand-made text
// there with Put, or let the writer create the file, and then load it with Read.
class ProjectFile : public testing::Test {
  protected:
    TempDir dir_;
    QString Path(const char* name = "p.proj") const { return PathText(dir_ / name); }
    // Bypasses the program's writer, so the reader can be given text the writer would not produce.
    void Put(const QString& text, const char* name = "p.proj") {
        WriteBytes(dir_ / name, Utf16Bytes(text));
    }
    // Reads the file into a scrambled project and expects success.
    std::unique_ptr<TProject> Read(const char* name = "p.proj") {
        // A field the file fails to supply keeps the pattern and cannot be mistaken for a correct
        // zero.
        auto project = Scrambled();
        const TFailure result = ReadProjectFile(*project, Path(name), English());
        EXPECT_FALSE(result.Failed()) << TerminalMessage(result).toStdString();
        return project;
    }
};

// Pins the file down to the character: element order, indentation, six decimals and the signed
// state word. The order is not that of the fields in memory, and Final_Flow comes before
// Final_Pressure while the initial pressure comes before the initial flow.
TEST_F(ProjectFile, WritesElementsInTheirOrder) {
    auto project = Scrambled();
    ResetProject(*project);
    // 0x8001 has its top bit set, so as a signed 16-bit number it is written as -32767 and has to
    // become 0x8001 again when read.
    project->State = 0x8001;
    // Fields not assigned below keep what InitBranch gave them, which is why the expected text has
    // a checksum of 0 and an initial flow of -9999999.
    InitBranch(*project, InsertBranch(*project, 0));
    TBranch& branch = project->Branches[0];
    SetBranchName(branch, English(), "V1");
    branch.Valve_Index = 65535;
    branch.Request_Flow = 123.456789;
    branch.Initial_Presetting = 2.5;
    branch.Initial_Pressure = 1000;
    branch.Final_Presetting = PresettingNone;
    branch.Final_Pressure = 2000;
    branch.Final_Flow = 250;
    ASSERT_FALSE(WriteProjectFile(*project, Path(), English()).Failed());
    EXPECT_EQ(DocumentText(ReadBytes(dir_ / "p.proj")),
              Declaration +
                  "<Project>\n"
                  "\t<Device>Velkor 10 User Software</Device>\n"
                  "\t<Version>0.2.4</Version>\n"
                  "\t<Name></Name>\n"
                  "\t<Last_Change></Last_Change>\n"
                  "\t<Branch_Count>1</Branch_Count>\n"
                  "\t<State>-32767</State>\n"
                  "\t<Branches>\n"
                  "\t\t<Branch>\n"
                  "\t\t\t<Name>V1</Name>\n"
                  "\t\t\t<Valve_Index>65535</Valve_Index>\n"
                  "\t\t\t<Valve_Chksm>0</Valve_Chksm>\n"
                  "\t\t\t<Request_Flow>123.456789</Request_Flow>\n"
                  "\t\t\t<Initial_Pressure>1000.000000</Initial_Pressure>\n"
                  "\t\t\t<Initial_Presetting>2.500000</Initial_Presetting>\n"
                  "\t\t\t<Initial_Flow>-9999999.000000</Initial_Flow>\n"
                  "\t\t\t<Final_Presetting>-1.000000</Final_Presetting>\n"
                  "\t\t\t<Final_Flow>250.000000</Final_Flow>\n"
                  "\t\t\t<Final_Pressure>2000.000000</Final_Pressure>\n"
                  "\t\t</Branch>\n"
                  "\t</Branches>\n"
                  "</Project>\n");
    const auto read = Read();
    // Six decimals are written, but the reader takes flows in single precision. The nearest such
    // value to 123.456789 is 123.456787109375, so a second save would not repeat the digits of the
    // first.
    EXPECT_EQ(double(read->Branches[0].Request_Flow), 123.456787109375);
    EXPECT_EQ(read->State, 0x8001);
}

TEST_F(ProjectFile, RoundTripKeepsSpecialValuesAndState) {
    // The values cover the lock bit alone, the sign bit alone, all bits and none. Only 0x0080 and
    // 0xFFFF contain bit 7, so only these two must be reported as locked.
    for (const std::uint16_t state : {0x0080, 0x8000, 0xFFFF, 0x0000}) {
        auto project = SampleProject();
        project->State = state;
        ASSERT_FALSE(WriteProjectFile(*project, Path(), English()).Failed());
        // The state word is written as a signed number: 128, -32768, -1, 0.
        EXPECT_TRUE(
            DocumentText(ReadBytes(dir_ / "p.proj"))
                .contains(
                    QStringLiteral("\t<State>%1</State>\n").arg(static_cast<std::int16_t>(state))));
        const auto read = Read();
        ExpectSameContent(*read, *project);
        EXPECT_EQ(IsLocked(*read), (state & 0x80) != 0);
    }
}

TEST_F(ProjectFile, EmptyProjectHasAnEmptyBranchBlock) {
    auto project = SampleProject();
    // The three branches are still in the array; the writer has to go by the count and leave them
    // out.
    project->Branch_Count = 0;
    ASSERT_FALSE(WriteProjectFile(*project, Path(), English()).Failed());
    EXPECT_TRUE(DocumentText(ReadBytes(dir_ / "p.proj")).contains("\t<Branches>\n\t</Branches>\n"));
    EXPECT_EQ(Read()->Branch_Count, 0);
}

// The file claims five branches but holds three, and the elements decide. Trusting the number
// would add two branches full of whatever was in memory.
TEST_F(ProjectFile, CountsBranchElementsNotTheStoredCount) {
    Put(ProjectText(BranchText("a", "1") + BranchText("b", "2") + BranchText("c", "3"), "5"));
    const auto project = Read();
    EXPECT_EQ(project->Branch_Count, 3);
    EXPECT_EQ(BranchName(project->Branches[2], English()), "c");
    EXPECT_EQ(double(project->Branches[2].Final_Flow), 3);
}

TEST_F(ProjectFile, KeepsTheFirst1500Branches) {
    QString branches;
    // Names and values both equal the position, so the checks at the last slot show that the first
    // 1500 were kept in order and that the extra hundred did not overwrite them.
    for (int i = 0; i < 1600; ++i) branches += BranchText(QString::number(i), QString::number(i));
    Put(ProjectText(branches, "1600"));
    const auto project = Read();
    EXPECT_EQ(project->Branch_Count, MaxBranches);
    EXPECT_EQ(BranchName(project->Branches[MaxBranches - 1], English()), "1499");
    EXPECT_EQ(double(project->Branches[MaxBranches - 1].Request_Flow), 1499);
}

TEST_F(ProjectFile, ReadsCommasAndPointsInEveryLocale) {
    // A point and a comma are both accepted as decimal mark, whatever the locale. Text that is no
    // number reads as 0 here, unlike the whole-number fields, where it makes the reading fail.
    const struct {
        const char* Text;
        double Value;
    } numbers[] = {{"2.500000", 2.5},
                   {"2,5", 2.5},
                   {"-9999999.000000", NoValue},
                   {"1234,500000", 1234.5},
                   {"123.456789", 123.456787109375},
                   {"abc", 0}};
    for (const auto language : {QLocale::English, QLocale::German}) {
        // Declared inside the loop so that the previous default locale is back before the next
        // language is set.
        test::DefaultLocale locale(language);
        for (const auto& number : numbers) {
            Put(ProjectText(BranchText("a", number.Text)));
            const auto project = Read();
            EXPECT_EQ(double(project->Branches[0].Initial_Pressure), number.Value)
                << number.Text << " in " << QLocale().name().toStdString();
            // Checks the last number of the branch as well as an early one, so a value that upset
            // the reading of later lines would be noticed.
            EXPECT_EQ(double(project->Branches[0].Final_Pressure), number.Value);
        }
    }
}

// The writer always puts a point; a locale whose decimal mark is neither a
// point nor a comma ("٫") must still read the program's own files.
TEST_F(ProjectFile, RoundTripInALocaleWithAnotherDecimalMark) {
    test::DefaultLocale locale(QLocale::Arabic);
    // A precondition of the test: if this locale used a point, the round trip would succeed
    // without proving anything.
    ASSERT_NE(QLocale().decimalPoint(), ".");
    auto project = SampleProject();
    ASSERT_FALSE(WriteProjectFile(*project, Path(), English()).Failed());
    ExpectSameContent(*Read(), *project);
}

TEST_F(ProjectFile, NamesAreCutToTheirField) {
    // Fields hold 16 characters, so the text of twenty loses its last four. The fourth case shows
    // where a name ends: at the first closing tag of its own element, which leaves just "a".
    const struct {
        const char* Written;
        const char* Read;
    } names[] = {{"Sixteen letters!", "Sixteen letters!"},
                 {"Twenty letters long!", "Twenty letters l"},
                 {"a</b>c", "a</b>c"},  // only the element's own closing tag closes it
                 {"a</Name>c", "a"},
                 {"x<y", "x<y"},
                 {"", ""}};
    for (const auto& name : names) {
        // The same text serves as project name and as branch name, so both levels of the document
        // are tried with one file.
        Put(ProjectText(BranchText(name.Written, "1"), "1", name.Written));
        const auto project = Read();
        EXPECT_EQ(ProjectName(*project, English()), name.Read) << name.Written;
        EXPECT_EQ(BranchName(project->Branches[0], English()), name.Read) << name.Written;
        // The rest of a cut line must not close the elements around it.
        EXPECT_EQ(project->Branch_Count, 1) << name.Written;
        EXPECT_EQ(double(project->Branches[0].Final_Pressure), 1) << name.Written;
    }
}

// Names from the instrument may hold control bytes; written raw, a tab or
// line break would end the name early and upset the depth of all that follows.
TEST_F(ProjectFile, NamesWithControlBytesRoundTripAsQuestionMarks) {
    // Copies raw bytes past the functions that set names, since those might alter control
    // characters. Filling with zeros first ends the text; it has to fit the 16 bytes of the field.
    const auto put = [](auto& field, const char* bytes) {
        field.fill(0);
        std::memcpy(field.data(), bytes, std::strlen(bytes));
    };
    auto project = SampleProject();
    put(project->Name, "\nPlant\troom");
    put(project->Last_Change, "1.2.2026\r08:00");
    put(project->Branches[0].Name, "\tRiser");
    put(project->Branches[1].Name, "Pump\n2");
    // A name made only of control bytes: each of the three becomes its own question mark, so the
    // carriage return and line feed are not merged into one.
    put(project->Branches[2].Name, "\r\n\t");
    ASSERT_FALSE(WriteProjectFile(*project, Path(), English()).Failed());
    const auto read = Read();
    EXPECT_EQ(ProjectName(*read, English()), "?Plant?room");
    EXPECT_EQ(LastChange(*read, English()), "1.2.2026?08:00");
    ASSERT_EQ(read->Branch_Count, 3);
    EXPECT_EQ(BranchName(read->Branches[0], English()), "?Riser");
    EXPECT_EQ(BranchName(read->Branches[1], English()), "Pump?2");
    EXPECT_EQ(BranchName(read->Branches[2], English()), "???");
    // The fields after the names must still belong to the right branch. A line break that got
    // through would shift or lose them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read->Branches[i].Valve_Index, project->Branches[i].Valve_Index) << i;
        EXPECT_EQ(double(read->Branches[i].Final_Pressure),
                  double(project->Branches[i].Final_Pressure))
            << i;
    }
}

// A document whose root closes before its last <Branch> (hand-edited, or
// written by an older version with a line break in a name) is damaged: read
// as far as the early close, it would pass for a smaller project.
TEST_F(ProjectFile, RootClosedBeforeTheLastBranchIsDamaged) {
    // Closes both elements that are open between two branches, so the text put after it lies
    // outside the root.
    const QString closeRoot = u"\t</Branches>\n</Project>\n"_s;
    QStringList branches;
    for (const char* name : {"a", "b", "c"}) branches << BranchText(name, "1");
    // The first three cases move the early close from before the first branch to before the last.
    // The name with line breaks carries three stray closing tags, one for each of Branch, Branches
    // and Project, the elements open around it. The last case is two complete documents in a row.
    const struct {
        const char* Name;
        QString Text;
    } cases[] = {
        {"ClosedAfter0", ProjectText(closeRoot + branches.join(""), "3")},
        {"ClosedAfter1", ProjectText(branches[0] + closeRoot + branches[1] + branches[2], "3")},
        {"ClosedAfter2", ProjectText(branches[0] + branches[1] + closeRoot + branches[2], "3")},
        {"LineBreaksInAName",
         ProjectText(branches[0] + BranchText("\n</B>\n</B>\n</B>\n", "2") + branches[2], "3")},
        {"SecondProject", ProjectText(branches[0], "1") + ProjectText(branches[1], "1")},
    };
    for (const auto& c : cases) {
        Put(c.Text);
        // Starts from the sample so that the comparison at the end of the loop can show that the
        // branches read before the damage were not stored.
        auto project = SampleProject();
        const TFailure result = ReadProjectFile(*project, Path(), English());
        EXPECT_TRUE(result.Failed()) << c.Name;
        EXPECT_TRUE(TerminalMessage(result).contains("damaged"))
            << c.Name << ": " << TerminalMessage(result).toStdString();
        EXPECT_TRUE(SameBytes(*project, *SampleProject())) << c.Name;
    }
    // Blank lines after the root are no damage.
    Put(ProjectText(branches.join(""), "3") + u"\n\n"_s);
    // Confirms that the check for text after the root is not too strict; this file must still load
    // completely.
    EXPECT_EQ(Read()->Branch_Count, 3);
}

TEST_F(ProjectFile, ReadsCrLfLineEnds) {
    QString text = ProjectText(BranchText("a", "1") + BranchText("b", "2"), "2");
    // Applied to the finished text, so the declaration and each element get the longer line end. A
    // carriage return left in a value would show in the name or spoil a number.
    text.replace("\n", "\r\n");
    Put(text);
    const auto project = Read();
    EXPECT_EQ(project->Branch_Count, 2);
    EXPECT_EQ(ProjectName(*project, English()), "Hand made");
    EXPECT_EQ(double(project->Branches[1].Final_Pressure), 2);
}

TEST_F(ProjectFile, MissingElementsKeepTheValuesInMemory) {
    Put(Declaration +
        "<Project>\n\t<Branches>\n\t\t<Branch>\n\t\t\t<Final_Flow>5</Final_Flow>\n"
        "\t\t</Branch>\n\t</Branches>\n</Project>\n");
    // Not a scrambled project this time: the sample has known values, so those kept from memory
    // can be told from those read.
    auto project = SampleProject();
    const auto before = SampleProject();
    ASSERT_FALSE(ReadProjectFile(*project, Path(), English()).Failed());
    // The one exception to keeping old values: the sample's 0x80 is gone although the file has no
    // State element. A file without it therefore reads as unlocked.
    EXPECT_EQ(project->State, 0) << "the state word starts from 0";
    // The sample had three branches; the count follows the single element in the file even though
    // Branch_Count is missing.
    EXPECT_EQ(project->Branch_Count, 1);
    EXPECT_EQ(project->Name, before->Name);
    EXPECT_EQ(double(project->Branches[0].Final_Flow), 5);
    EXPECT_EQ(double(project->Branches[0].Request_Flow), double(before->Branches[0].Request_Flow));
    EXPECT_EQ(project->Branches[0].Name, before->Branches[0].Name);
}

TEST_F(ProjectFile, FailedReadLeavesTheProjectAsItWas) {
    const QString valid = ProjectText(BranchText("a", "1"), "1");
    // Each of these texts is the valid one with a single change, so a failure can be put down to
    // that change. The replacements match the literal text from ProjectText and BranchText and
    // would silently do nothing if that text changed.
    QString badValve = valid;
    badValve.replace("<Valve_Index>7<", "<Valve_Index>12.5<");
    QString badState = valid;
    badState.replace("<State>0<", "<State>locked<");
    QString badCount = valid;
    badCount.replace("<Branch_Count>1<", "<Branch_Count><");
    QString strayClose = valid;
    strayClose.replace("<Project>\n", "</Project>\n<Project>\n");
    // Raw bytes are stored because some cases are wrong below the level of text: no bytes at all,
    // or UTF-8 where UTF-16 is expected. The reason must name the element and quote the text that
    // was refused.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Reason;  // a part of the reason
    } cases[] = {
        {"Valve", Utf16Bytes(badValve), "<Valve_Index> ('12.5') does not hold a whole number"},
        {"State", Utf16Bytes(badState), "<State> ('locked')"},
        {"Count", Utf16Bytes(badCount), "<Branch_Count> ('')"},
        {"NoDeclaration", Utf16Bytes(valid.mid(Declaration.size())), "not a project file"},
        {"Utf8", valid.toUtf8(), "not a project file"},
        {"Empty", QByteArray(), "not a project file"},
        {"NoRoot", Utf16Bytes(Declaration + "\n\n"), "damaged"},
        {"Unclosed", Utf16Bytes(valid.chopped(QStringLiteral("</Project>\n").size())), "damaged"},
        {"StrayClose", Utf16Bytes(strayClose), "</Project> closes an element"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir_ / "p.proj", c.Bytes);
        auto project = SampleProject();
        const TFailure result = ReadProjectFile(*project, Path(), English());
        EXPECT_TRUE(result.Failed()) << c.Name;
        EXPECT_TRUE(TerminalMessage(result).contains(c.Reason))
            << c.Name << ": " << TerminalMessage(result).toStdString();
        EXPECT_TRUE(SameBytes(*project, *SampleProject())) << c.Name;
    }
    auto project = SampleProject();
    EXPECT_TRUE(ReadProjectFile(*project, Path("none.proj"), English()).Failed());
    // The path of a folder exists but cannot be read as a project, so it has to fail like the
    // missing file above.
    EXPECT_TRUE(ReadProjectFile(*project, PathText(dir_.Path()), English()).Failed());
    EXPECT_TRUE(SameBytes(*project, *SampleProject()));
}

TEST_F(ProjectFile, TruncatedFileNeverHangsNorChangesTheProject) {
    auto written = SampleProject();
    ASSERT_FALSE(WriteProjectFile(*written, Path("full.proj"), English()).Failed());
    const QByteArray full = ReadBytes(dir_ / "full.proj");
    // In UTF-16 with the low byte first, these four bytes are a closing bracket and a line feed.
    // Their last occurrence ends the root element, and adding 2 gives the position right after its
    // bracket. The length is passed because the text contains zero bytes.
    const qsizetype rootClosed = full.lastIndexOf(QByteArray(">\0\n\0", 4)) + 2;
    // The step is odd, so the cuts fall between characters as well as in the middle of a two-byte
    // one.
    for (qsizetype size = 0; size < full.size(); size += 97) {
        WriteBytes(dir_ / "p.proj", full.left(size));
        auto project = SampleProject();
        // The name differs from the one in the file, so a read that stored the header before
        // noticing the cut would be caught.
        SetProjectName(*project, English(), "in memory");
        const auto before = std::make_unique<TProject>(*project);
        const TFailure result = ReadProjectFile(*project, Path(), English());
        // A cut succeeds exactly from the end of the root's closing tag onwards; losing only the
        // final line feed is no damage.
        EXPECT_EQ(!result.Failed(), size >= rootClosed) << size;
        if (result.Failed()) {
            EXPECT_TRUE(SameBytes(*project, *before)) << size;
        }
    }
}

TEST_F(ProjectFile, FailedWriteKeepsTheOldFileAndModified) {
    auto old = SampleProject();
    ASSERT_FALSE(WriteProjectFile(*old, Path(), English()).Failed());
    const QByteArray oldBytes = ReadBytes(dir_ / "p.proj");
    auto big = SampleProject();
    // InsertBranch with an index at or past the end appends, so the loop brings the sample from 3
    // to 1000 branches, enough to outgrow the larger budget.
    for (int i = 3; i < 1000; ++i)
        FillBranch(big->Branches[static_cast<std::size_t>(InsertBranch(*big, i))], "x", 1, i);
    // A budget of 0 fails at the start, and one of 100000 fails after part of the document has
    // been accepted. The old file must survive in both cases.
    for (const qint64 budget : {qint64{0}, qint64{100000}}) {
        test::FailingSave writer(budget);
        const TFailure result = WriteProjectFile(*big, Path(), English(), writer);
        EXPECT_TRUE(result.Failed()) << budget;
        EXPECT_FALSE(TerminalMessage(result).isEmpty());
        EXPECT_EQ(ReadBytes(dir_ / "p.proj"), oldBytes) << budget;
    }
    // Only p.proj may be left; a second entry would be a remnant of a failed save.
    EXPECT_EQ(QDir(PathText(dir_.Path())).entryList(QDir::Files).size(), 1);

    TProjectDocument document;
    // The document's flag follows the result: a failed save keeps it set, so the change still
    // counts as unsaved, and the successful one after it clears it.
    document.Changed();
    EXPECT_TRUE(document.WriteProjectFile(Path("missing/p.proj"), English()).Failed());
    EXPECT_TRUE(document.Modified);
    EXPECT_FALSE(document.WriteProjectFile(Path("new.proj"), English()).Failed());
    EXPECT_FALSE(document.Modified);
}

// The system refuses the bytes below every buffer, as a full disk does: a
// small project must not be committed as a cut file.
TEST_F(ProjectFile, DiskRefusingTheBytesKeepsTheOldFileAndSaysWhy) {
    auto old = SampleProject();
    ASSERT_FALSE(WriteProjectFile(*old, Path(), English()).Failed());
    const QByteArray oldBytes = ReadBytes(dir_ / "p.proj");
    // Makes the new content differ from the old, so that unchanged bytes on disk really mean that
    // the write was not committed.
    SetProjectName(*old, English(), "changed");
    TFailure result;
    {
        // The block ends the limit right after the write, so it does not affect the checks that
        // follow.
        test::FileSizeLimit limit(200);
        result = WriteProjectFile(*old, Path(), English());
    }
    EXPECT_TRUE(result.Failed());
    // A refusal by the system limit is reported as WriteFailed, while the simulated full device
    // below gives DiskFull. Callers can tell the two apart by code.
    EXPECT_EQ(result.Code, FileErrorCode::WriteFailed);
    EXPECT_EQ(result.Path, Path());
    EXPECT_TRUE(TerminalMessage(result).contains(Path())) << TerminalMessage(result).toStdString();
    EXPECT_EQ(ReadBytes(dir_ / "p.proj"), oldBytes);

    test::FailingSave full(300);
    EXPECT_EQ(WriteProjectFile(*old, Path(), English(), full).Code, FileErrorCode::DiskFull);
    EXPECT_EQ(ReadBytes(dir_ / "p.proj"), oldBytes);
}

TEST_F(ProjectFile, ReadFailuresCarryTheirCodeAndFile) {
    // The root is opened but not closed, so the text starts correctly and then ends early. The
    // other file lacks the expected beginning and is rejected as the wrong kind.
    WriteBytes(dir_ / "cut.proj", Utf16Bytes(Declaration + "<Project>\n"));
    WriteBytes(dir_ / "plain.proj", "not a project\n");
    const struct {
        QString Path;
        // One code type takes both general file errors and damage specific to projects, so a
        // single comparison serves the whole table.
        TFailureCode Code;
    } cases[] = {
        {Path("none.proj"), FileErrorCode::NotFound},
        {Path("none/p.proj"), FileErrorCode::NotFound},
        {Path("cut.proj"), ProjectDamage::EndsEarly},
        {Path("plain.proj"), ProjectDamage::WrongKind},
    };
    for (const auto& c : cases) {
        auto project = SampleProject();
        const TFailure result = ReadProjectFile(*project, c.Path, English());
        EXPECT_TRUE(result.Failed()) << c.Path.toStdString();
        EXPECT_EQ(result.Code, c.Code) << c.Path.toStdString();
        // The path has to come back as it was given, also when a folder on the way is missing, so
        // that a message can name the file the user asked for.
        EXPECT_EQ(result.Path, c.Path);
    }
}

}  // namespace
}  // namespace velkor
