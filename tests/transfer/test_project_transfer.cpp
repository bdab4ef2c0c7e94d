/*
 * Runs project reads and saves against an emulated instrument and checks what each leaves behind.
 * Tests put a configuration block and, where needed, a hand-built project image straight into the
 * EEPROM, start a transfer, and then look at the document, status texts, questions, view calls and
 * stored bytes. The project count in the configuration decides whether a read finds anything, so
 * it is set apart from the image. The answer to the overwrite question has to be scripted before a
 * save starts. A declined save is a success holding false, whereas an instrument that stops
 * answering gives a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "device/DeviceConfig.h"
#include "device/MemoryMap.h"
#include "project/ProjectDocument.h"
#include "tests/device/DeviceFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "transfer/ProjectTransfer.h"
#include "units/SentinelValues.h"

namespace velkor {
namespace {

// Writes down each view call in the order it came. Comparing the whole list therefore checks
// order, number and the branch shown, and an empty list proves that no view was touched.
class RecordingViews : public TProjectViews {
  public:
    QStringList Calls;
    void RefreshTree() override { Calls << "tree"; }
    void ShowBranchPage(int branch) override { Calls << QString("branch %1").arg(branch); }
    void ShowProjectPage() override { Calls << "project"; }
    void UpdateCommands() override { Calls << "commands"; }
};

// An instrument project written byte for byte into the emulator's EEPROM.
struct InstrumentProject {
    // A header followed by branch records of 78 bytes: 22 bytes of name and small fields, then
    // seven doubles of 8.
    std::vector<std::uint8_t> bytes;

    // storedCount is what the header claims, branches how many records the image holds; they
    // differ when a test needs a count such as -3. The zero fill ends the names, which have to
    // stay under 16 bytes, where the next field begins.
    InstrumentProject(const char* name, int storedCount, int branches) {
        bytes.assign(ProjectHeaderSize + BranchSize * branches, 0);
        std::memcpy(bytes.data(), name, std::strlen(name));
        Put<std::uint16_t>(16, 0x0005);
        Put<std::int16_t>(18, std::int16_t(storedCount));
        for (int i = 0; i < 8; ++i) bytes[20 + i] = std::uint8_t(0xC0 + i);  // Reserved
        std::memcpy(bytes.data() + 28, "1.2.2026 08:00", 14);
        for (int b = 0; b < branches; ++b) {
            const std::size_t at = ProjectHeaderSize + BranchSize * b;
            const std::string branchName = "Branch " + std::to_string(b);
            std::memcpy(bytes.data() + at, branchName.data(), branchName.size());
            Put<std::uint16_t>(at + 16, std::uint16_t(0xBEEF - b));  // Reserved
            Put<std::uint16_t>(at + 18, std::uint16_t(b % 7));
            Put<std::uint16_t>(at + 20, std::uint16_t(0x1234 + b));  // Valve_Chksm
            // Value v of branch b is 100 * b + v, so it tells its own place: 106 is the seventh
            // value of branch 1. A value taken from a neighbouring record or column does not
            // match.
            for (int v = 0; v < 7; ++v) Put<double>(at + 22 + 8 * v, 100.0 * b + v);
        }
    }
    // Copies bytes because offset 22 of a record is not aligned for a double. T is named at each
    // call to fix the width: a plain 0x0005 would go in as an int and reach into the next field.
    template <typename T>
    void Put(std::size_t at, T value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
};

// gtest builds a new fixture for every test, so nothing carries over. context stands last because
// members are initialised in the order of declaration and it is built from those above.
struct ProjectTransfer : ::testing::Test {
    test::EmulatedDevice device;
    DeviceConfig config;
    TScriptedPrompt prompt;
    RecordingViews views;
    TProjectDocument document;
    TProjectTransferContext context{device.Session, config, device.Codec, prompt, views};

    // The block is filled with counting bytes first, so that a save that disturbs other fields
    // shows up in a comparison. The index is set to 2 so that the 0 left by a save is a visible
    // change.
    void Announce(std::uint16_t projects, std::uint16_t language = 3) {
        DeviceConfig block;
        for (std::size_t i = 0; i < block.Bytes.size(); ++i) block.Bytes[i] = std::uint8_t(i + 1);
        block.SetDeviceLanguage(language);
        block.SetProjectIndex(2);
        block.SetProjectCount(projects);
        device.Emulator.Eeprom().Write(memory_map::ConfigAddress, block.Bytes);
    }
    void Store(const InstrumentProject& p) {
        device.Emulator.Eeprom().Write(memory_map::ProjectSlotAddress, p.bytes);
    }
    std::vector<std::uint8_t> Eeprom(std::uint32_t address, std::size_t size) {
        std::vector<std::uint8_t> out(size);
        device.Emulator.Eeprom().Read(address, out);
        return out;
    }
    void MakeLocalProject() {
        SetProjectName(document.Project(), device.Codec, "Local");
        InsertBranch(document.Project(), 0);
        InitBranch(document.Project(), 0);
        document.OpenedFile("/tmp/local.proj");
        document.Changed();
    }
};

TEST_F(ProjectTransfer, ReadReplacesTheProjectAndMakesItDeviceBound) {
    Announce(3);  // more than one counts as one
    Store(InstrumentProject("Plant room", 2, 2));
    MakeLocalProject();
    const TResult<bool> result = ReadProjectFromDevice(context, document);
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.Value());
    EXPECT_EQ(document.Project().Branch_Count, 2);
    EXPECT_EQ(BranchName(document.Project().Branches[1], device.Codec), "Branch 1");
    EXPECT_EQ(double(document.Project().Branches[1].Final_Flow), 106.0);
    EXPECT_EQ(document.DocumentName, "Velkor 10: Plant room");
    EXPECT_FALSE(document.Untitled);
    EXPECT_FALSE(document.Modified);
    EXPECT_FALSE(document.HasFile);
    EXPECT_TRUE(document.DeviceBound);
    EXPECT_EQ(config.ProjectCount(), 1);
    EXPECT_EQ(device.Status.Last(), "The project was successfully read");
    EXPECT_EQ(views.Calls, QStringList({"tree", "branch 0", "project", "commands"}));
    EXPECT_TRUE(prompt.Shown().isEmpty());
}

// Bytes from the instrument may hold line breaks and tabs: they read as "?",
// so that the project then survives its file.
TEST_F(ProjectTransfer, ControlBytesInNamesReadAsQuestionMarksAndSurviveTheFile) {
    Announce(1, 3);
    InstrumentProject p("Plant\nroom", 2, 2);
    std::memcpy(p.bytes.data() + ProjectHeaderSize, "\tRiser\r1\0", 9);
    // The zero in fourth place cuts the name off. The rest of "Branch 1", the characters "ch 1",
    // stays behind it in the image and must not appear in the name.
    std::memcpy(p.bytes.data() + ProjectHeaderSize + BranchSize, "\n\n\n\0", 4);
    Store(p);
    ASSERT_TRUE(ReadProjectFromDevice(context, document).Value());
    EXPECT_EQ(document.DocumentName, "Velkor 10: Plant?room");
    EXPECT_EQ(BranchName(document.Project().Branches[0], device.Codec), "?Riser?1");
    EXPECT_EQ(BranchName(document.Project().Branches[1], device.Codec), "???");

    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "plant.proj").string());
    ASSERT_FALSE(document.WriteProjectFile(path, device.Codec).Failed());
    TProjectDocument reread;
    const TFailure read = ReadProjectFile(reread.Project(), path, device.Codec);
    ASSERT_FALSE(read.Failed()) << TerminalMessage(read).toStdString();
    EXPECT_EQ(ProjectName(reread.Project(), device.Codec), "Plant?room");
    ASSERT_EQ(reread.Project().Branch_Count, 2);
    EXPECT_EQ(BranchName(reread.Project().Branches[0], device.Codec), "?Riser?1");
    EXPECT_EQ(BranchName(reread.Project().Branches[1], device.Codec), "???");
    EXPECT_EQ(double(reread.Project().Branches[1].Final_Flow), 106.0);
}

// No projects: a count of 0, or the erased 0xFFFF of a block never written.
TEST_F(ProjectTransfer, NoProjectsInTheInstrumentLeavesEverythingAsItWas) {
    for (const int projects : {0, 0xFFFF}) {
        SCOPED_TRACE(projects);
        Announce(projects);
        // The slot holds a project all the same, so a read that went by the slot and ignored the
        // count would be caught.
        Store(InstrumentProject("Elsewhere", 1, 1));
        MakeLocalProject();
        prompt.Clear();
        // The copy is taken once the local project is ready, because the second round starts from
        // the first one's document. It covers the whole branch table, which is large for the
        // stack.
        const auto before = std::make_unique<TProject>(document.Project());
        const TResult<bool> result = ReadProjectFromDevice(context, document);
        ASSERT_TRUE(result.Ok());
        EXPECT_FALSE(result.Value());
        ASSERT_EQ(prompt.Shown().size(), 1);
        EXPECT_EQ(prompt.Shown()[0].text, "There are no projects in device");
        EXPECT_EQ(prompt.Shown()[0].title, "Projects");
        EXPECT_EQ(device.Status.Last(), "") << "the read clears the status after the configuration";
        EXPECT_EQ(std::memcmp(before.get(), &document.Project(), sizeof(TProject)), 0);
        EXPECT_EQ(document.DocumentName, "/tmp/local.proj");
        EXPECT_TRUE(document.Modified);
        EXPECT_TRUE(views.Calls.isEmpty());
    }
}

TEST_F(ProjectTransfer, BranchCountIsLimitedToTheTable) {
    struct Case {
        int stored, stored_branches, expected;
    };
    // A negative count gives no branches, and 1600 is cut to 1500, the most the table holds. The
    // last image has 1500 records, so each record that is read has also been written.
    for (const Case& c : {Case{-3, 2, 0}, Case{0, 0, 0}, Case{1600, 1500, 1500}}) {
        SCOPED_TRACE(c.stored);
        test::EmulatedDevice fresh;
        TProjectDocument doc;
        TScriptedPrompt noPrompt;
        RecordingViews noViews;
        DeviceConfig cfg;
        InstrumentProject p("Count", c.stored, c.stored_branches);
        fresh.Emulator.Eeprom().Write(memory_map::ProjectSlotAddress, p.bytes);
        DeviceConfig block;
        block.SetProjectCount(1);
        fresh.Emulator.Eeprom().Write(memory_map::ConfigAddress, block.Bytes);
        const TProjectTransferContext ctx{fresh.Session, cfg, fresh.Codec, noPrompt, noViews};
        const TResult<bool> result = ReadProjectFromDevice(ctx, doc);
        EXPECT_TRUE(result.Ok() && result.Value());
        EXPECT_EQ(doc.Project().Branch_Count, c.expected);
        EXPECT_EQ(doc.DocumentName, "Velkor 10: Count");
        EXPECT_EQ(fresh.Status.Last(), "The project was successfully read");
        // The last branch is checked because an early stop or a wrong record size shows there:
        // record 1499 was written with 0x1234 + 1499.
        if (c.expected > 0)
            EXPECT_EQ(doc.Project().Branches[c.expected - 1].Valve_Chksm, 0x1234 + c.expected - 1);
        else  // configuration (2 chunks) and header (1 chunk) only
            EXPECT_EQ(fresh.Emulator.ExchangeCount(), 3u);
    }
}

TEST_F(ProjectTransfer, FourteenBranchesMoveInTwoPieces) {
    Announce(1);
    Store(InstrumentProject("Pieces", 14, 14));
    std::vector<std::uint64_t> exchangesAtEvents;
    // Notes how many exchanges had taken place each time events were handled. Two entries at the
    // end mean two pieces, with no event handling inside either of them.
    device.Status.OnEvents = [&] { exchangesAtEvents.push_back(device.Emulator.ExchangeCount()); };
    ReadProjectFromDevice(context, document);
    QStringList progress;
    for (int i = 0; i < device.Status.Texts.size(); ++i)
        if (device.Status.Kinds[i] == StatusKind::Progress) progress << device.Status.Texts[i];
    // The progress moves with every chunk of 52 of the 1092 bytes.
    QStringList expected;
    // Each text gives the share done before its chunk, in whole percent: offset 52 gives 5200 /
    // 1092 = 4, and the last offset, 1040, gives 95. There are 21 texts, and 100 is not among
    // them.
    for (int offset = 0; offset < 14 * 78; offset += 52)
        expected << QStringLiteral("Reading project...%1 %").arg(100 * offset / (14 * 78));
    EXPECT_EQ(progress, expected);
    // Configuration 2 chunks, header 1, then 20 chunks (1040 bytes) and 1 (52).
    EXPECT_EQ(exchangesAtEvents, (std::vector<std::uint64_t>{23, 24}));
}

TEST_F(ProjectTransfer, NeverWrittenValuesBecomeNoValue) {
    Announce(1);
    InstrumentProject p("Blank", 2, 2);
    // The seven doubles lie from offset 22 to the end of the record. All bits set make each of
    // them a NaN, while the name and the small fields stay valid.
    for (std::size_t i = ProjectHeaderSize + 22; i < ProjectHeaderSize + BranchSize; ++i)
        p.bytes[i] = 0xFF;  // erased memory: not a number
    // Offset 46 is 22 + 3 * 8, the fourth double, read back as Initial_Flow. Infinity is not a
    // NaN, so a check for NaN alone would let it through.
    p.Put<double>(ProjectHeaderSize + BranchSize + 46, std::numeric_limits<double>::infinity());
    Store(p);
    ReadProjectFromDevice(context, document);
    const TBranch& blank = document.Project().Branches[0];
    for (double v : {blank.Request_Flow, blank.Initial_Pressure, blank.Initial_Flow,
                     blank.Final_Pressure, blank.Final_Flow})
        EXPECT_EQ(v, NoValue);
    EXPECT_EQ(double(blank.Initial_Presetting), NoPresetting);
    EXPECT_EQ(double(blank.Final_Presetting), NoPresetting);
    EXPECT_EQ(double(document.Project().Branches[1].Initial_Flow), NoValue);
    EXPECT_EQ(double(document.Project().Branches[1].Request_Flow), 100.0);
}

TEST_F(ProjectTransfer, RoundTripKeepsEveryCarriedByte) {
    Announce(1, 2);
    const InstrumentProject original("Round trip", 30, 30);
    Store(original);
    const auto configBefore = Eeprom(memory_map::ConfigAddress, DeviceConfig::Size);
    ASSERT_TRUE(ReadProjectFromDevice(context, document).Value());

    // Wiping the slot makes the later comparison depend on the save; without it the bytes stored
    // at the start would pass.
    device.Emulator.Eeprom().Fill(memory_map::ProjectSlotAddress, original.bytes.size(), 0);
    prompt.Script(PromptButton::Yes);
    const TResult<bool> saved = SaveProjectToDevice(context, document);
    EXPECT_TRUE(saved.Ok() && saved.Value());
    EXPECT_EQ(device.Status.Last(), "The project was successfully written");

    EXPECT_EQ(Eeprom(memory_map::ProjectSlotAddress, original.bytes.size()), original.bytes);
    const auto configAfter = Eeprom(memory_map::ConfigAddress, DeviceConfig::Size);
    // Bytes 48 to 53 are left out of the comparison, and the rest of the block has to be
    // untouched. The accessors below then check the language, which stays 2, and the index, which
    // goes from 2 to 0.
    EXPECT_TRUE(std::equal(configAfter.begin(), configAfter.begin() + 48, configBefore.begin()));
    EXPECT_TRUE(std::equal(configAfter.begin() + 54, configAfter.end(), configBefore.begin() + 54));
    DeviceConfig written;
    std::copy(configAfter.begin(), configAfter.end(), written.Bytes.begin());
    EXPECT_EQ(written.DeviceLanguage(), 2);
    EXPECT_EQ(written.ProjectIndex(), 0);
    EXPECT_EQ(written.ProjectCount(), 1);
}

TEST_F(ProjectTransfer, SaveAsksFirstAndNoWritesNothingButRefreshes) {
    Announce(1);
    const InstrumentProject theirs("Theirs", 1, 1);
    Store(theirs);
    MakeLocalProject();
    const auto configBefore = Eeprom(memory_map::ConfigAddress, DeviceConfig::Size);
    prompt.Script(PromptButton::No);
    const TResult<bool> result = SaveProjectToDevice(context, document);
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result.Value());
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].text, "Do you want to overwrite the project  Velkor 10?");
    EXPECT_EQ(prompt.Shown()[0].title, "Saving project");
    // Only the read clears the status after the configuration block.
    EXPECT_EQ(device.Status.Last(), "Reading config...");
    // Slot and configuration are both compared with their state before the call, so a write that
    // started ahead of the answer would show.
    EXPECT_EQ(Eeprom(memory_map::ProjectSlotAddress, theirs.bytes.size()), theirs.bytes);
    EXPECT_EQ(Eeprom(memory_map::ConfigAddress, DeviceConfig::Size), configBefore);
    EXPECT_EQ(views.Calls, QStringList({"tree", "commands"}));
    EXPECT_TRUE(document.Modified);
}

TEST_F(ProjectTransfer, SaveSetsTheDocumentState) {
    Announce(0);
    MakeLocalProject();
    prompt.Script(PromptButton::Yes);
    ASSERT_TRUE(SaveProjectToDevice(context, document).Value());
    EXPECT_EQ(document.DocumentName, "Velkor 10: Local");
    EXPECT_FALSE(document.Modified);
    // MakeLocalProject had tied the document to /tmp/local.proj; the save to the instrument ends
    // that tie.
    EXPECT_FALSE(document.HasFile);
    EXPECT_FALSE(document.DeviceBound) << "saving leaves where the project belongs";
}

TEST_F(ProjectTransfer, SaveToAnInstrumentWithoutProjectsAnnouncesTheOneWritten) {
    Announce(0);
    MakeLocalProject();
    prompt.Script(PromptButton::Yes);
    ASSERT_TRUE(SaveProjectToDevice(context, document).Value());
    DeviceConfig written;
    // Taken from the EEPROM and not from config, because a later read finds only what was really
    // stored.
    const auto block = Eeprom(memory_map::ConfigAddress, DeviceConfig::Size);
    std::copy(block.begin(), block.end(), written.Bytes.begin());
    EXPECT_EQ(written.ProjectCount(), 1);
    EXPECT_EQ(written.ProjectIndex(), 0);

    // The instrument now offers the project to the next read.
    document.ResetProject();
    ASSERT_TRUE(ReadProjectFromDevice(context, document).Value());
    EXPECT_EQ(document.DocumentName, "Velkor 10: Local");
    EXPECT_EQ(BranchCount(document.Project()), 1);
}

TEST_F(ProjectTransfer, InstrumentVanishingLeavesProjectAndStateAsTheyWere) {
    struct Case {
        const char* name;
        bool save;
        std::uint64_t vanishAfter;
    };
    // The numbers are exchanges that still succeed. Two cover the configuration block, so the
    // header is the first to fail; with ten, the header and seven chunks of branches have arrived
    // when the instrument goes silent.
    for (const Case& c :
         {Case{"read, during the branches", false, 10}, Case{"read, at the header", false, 2},
          Case{"save, during the branches", true, 6}}) {
        SCOPED_TRACE(c.name);
        Announce(1);
        Store(InstrumentProject("Big", 40, 40));
        views.Calls.clear();
        prompt.Clear();
        document.ResetProject();
        MakeLocalProject();
        const auto before = std::make_unique<TProject>(document.Project());
        device.Emulator.Faults.vanishAfter = c.vanishAfter;
        prompt.Script(PromptButton::Yes);
        const TResult<bool> result = c.save ? SaveProjectToDevice(context, document)
                                            : ReadProjectFromDevice(context, document);
        device.Emulator.Faults.vanishAfter.reset();
        ASSERT_TRUE(result.Failed());
        EXPECT_STREQ(result.Failure().Text, "Device is not responding");
        // Equality of every byte means that branches received before the break have not reached
        // the document.
        EXPECT_EQ(std::memcmp(before.get(), &document.Project(), sizeof(TProject)), 0);
        EXPECT_EQ(document.DocumentName, "/tmp/local.proj");
        EXPECT_TRUE(document.Modified);
        EXPECT_TRUE(document.HasFile);
        EXPECT_FALSE(document.DeviceBound);
        // A failed save refreshes the tree and the commands as a declined one does, whereas a
        // failed read touches no view.
        EXPECT_EQ(views.Calls, c.save ? QStringList({"tree", "commands"}) : QStringList());
    }
}

}  // namespace
}  // namespace velkor
