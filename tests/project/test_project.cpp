/*
 * Checks the in-memory project: the fixed array of branches with its count, the header fields
 * around it, and the document object that tracks where a project came from and whether it has
 * unsaved changes. Branch operations move entries inside the array and report an index or success,
 * so the tests compare both the result and the order of names afterwards. Several tests fill
 * memory with a marker pattern first, so that bytes a function failed to write, or should have
 * left alone, become visible. The document test is one long sequence in which later steps build on
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "project/Project.h"
#include "project/ProjectDocument.h"

namespace velkor {
namespace {

// Builds a project by appending the names in order. InsertBranch places the new entry after the
// given index, so the count less one means after the last; for the first name that is -1 and the
// entry lands at 0. The name is set after InitBranch because InitBranch clears it.
std::unique_ptr<TProject> ProjectWith(std::vector<const char*> names) {
    auto project = std::make_unique<TProject>();
    std::memset(project.get(), 0, sizeof(TProject));
    TDeviceTextCodec codec;
    for (const char* name : names) {
        const int index = InsertBranch(*project, BranchCount(*project) - 1);
        InitBranch(*project, index);
        SetBranchName(project->Branches[static_cast<std::size_t>(index)], codec, name);
    }
    return project;
}

std::vector<QString> Names(const TProject& project) {
    TDeviceTextCodec codec;
    std::vector<QString> names;
    for (int i = 0; i < BranchCount(project); ++i)
        names.push_back(BranchName(project.Branches[static_cast<std::size_t>(i)], codec));
    return names;
}

// Turns literals into the type that Names returns, so the two lists can be compared directly.
std::vector<QString> List(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

TEST(ProjectBranches, InsertRemoveAndSwapMoveWholeEntries) {
    // Result is the new entry's index for an insertion, and 1 or 0 for success or refusal of a
    // removal or swap. An insertion index past the end is no error: 7 in a project of one branch
    // appends at 1. A refused operation must leave the names as they were.
    const struct {
        const char* Name;
        std::vector<const char*> Before;
        char Operation;  // i insert after, r remove, s swap with the next
        int Index;
        int Result;
        std::vector<QString> After;
    } cases[] = {
        {"InsertIntoEmpty", {}, 'i', 0, 0, List({""})},
        {"InsertAfterFirst", {"a", "b", "c"}, 'i', 0, 1, List({"a", "", "b", "c"})},
        {"InsertAfterLast", {"a", "b"}, 'i', 1, 2, List({"a", "b", ""})},
        {"InsertAfterPastEnd", {"a"}, 'i', 7, 1, List({"a", ""})},
        {"RemoveMiddle", {"a", "b", "c"}, 'r', 1, 1, List({"a", "c"})},
        {"RemoveLast", {"a", "b"}, 'r', 1, 1, List({"a"})},
        {"RemoveOutside", {"a"}, 'r', 1, 0, List({"a"})},
        {"RemoveNegative", {"a"}, 'r', -1, 0, List({"a"})},
        {"Swap", {"a", "b", "c"}, 's', 1, 1, List({"a", "c", "b"})},
        {"SwapOutside", {"a", "b"}, 's', 1, 0, List({"a", "b"})},
    };
    for (const auto& c : cases) {
        auto project = ProjectWith(c.Before);
        int result = 0;
        if (c.Operation == 'i') {
            result = InsertBranch(*project, c.Index);
            // The inserted entry has to be initialised before its name is read; the tables expect
            // it to be empty.
            InitBranch(*project, result);
        } else if (c.Operation == 'r') {
            result = RemoveBranch(*project, c.Index);
        } else {
            // Swapping index 1 of two branches asks for a partner at 2, which does not exist, so
            // the call has to return 0.
            result = SwapBranches(*project, c.Index, c.Index + 1);
        }
        EXPECT_EQ(result, c.Result) << c.Name;
        EXPECT_EQ(Names(*project), c.After) << c.Name;
    }
}

TEST(ProjectBranches, MovedEntriesKeepEveryByte) {
    auto project = ProjectWith({"a", "b"});
    project->Branches[1].Reserved = 0xBEEF;
    project->Branches[1].Valve_Chksm = 0x1234;
    project->Branches[1].Final_Flow = 42.5;
    // Entry 1 is copied before anything moves. It then travels from 1 to 2 by the insertion, back
    // to 1 by the swap and to 0 by the removal. Comparing raw bytes also covers the reserved word
    // and the checksum, which names alone would not show.
    TBranch moved = project->Branches[1];
    InitBranch(*project, InsertBranch(*project, 0));
    EXPECT_EQ(std::memcmp(&project->Branches[2], &moved, sizeof moved), 0);
    ASSERT_TRUE(SwapBranches(*project, 2, 1));
    EXPECT_EQ(std::memcmp(&project->Branches[1], &moved, sizeof moved), 0);
    ASSERT_TRUE(RemoveBranch(*project, 0));
    EXPECT_EQ(std::memcmp(&project->Branches[0], &moved, sizeof moved), 0);
}

TEST(ProjectBranches, FullProjectTakesNoBranch) {
    auto project = ProjectWith({});
    // The count is set directly, which fills the project without naming its entries. Insertion
    // must then return -1 and change neither the count nor the last entry.
    project->Branch_Count = MaxBranches;
    const TBranch last = project->Branches[MaxBranches - 1];
    EXPECT_EQ(InsertBranch(*project, 3), -1);
    EXPECT_EQ(project->Branch_Count, MaxBranches);
    EXPECT_EQ(std::memcmp(&project->Branches[MaxBranches - 1], &last, sizeof last), 0);
    // With one place free, inserting after the last branch uses the final index and brings the
    // count to the maximum.
    project->Branch_Count = MaxBranches - 1;
    EXPECT_EQ(InsertBranch(*project, MaxBranches - 2), MaxBranches - 1);
    EXPECT_EQ(project->Branch_Count, MaxBranches);
}

TEST(ProjectBranches, NewBranchHasNoValues) {
    auto project = ProjectWith({});
    // The pattern ensures that a zero found below was written by InitBranch and was not there
    // already. Slot 4 lies beyond the count of 0, so the initialisation does not rely on the
    // count.
    std::memset(&project->Branches[4], 0x5A, sizeof(TBranch));
    InitBranch(*project, 4);
    const TBranch& branch = project->Branches[4];
    EXPECT_EQ(branch.Name[0], 0);
    EXPECT_EQ(branch.Reserved, 0);
    EXPECT_EQ(branch.Valve_Index, 0);
    EXPECT_EQ(branch.Valve_Chksm, 0);
    for (const double flowOrPressure :
         {branch.Request_Flow, branch.Initial_Pressure, branch.Initial_Flow, branch.Final_Pressure,
          branch.Final_Flow})
        EXPECT_EQ(flowOrPressure, NoValue);
    EXPECT_EQ(double(branch.Initial_Presetting), NoPresetting);
    EXPECT_EQ(double(branch.Final_Presetting), NoPresetting);
}

TEST(ProjectHeader, ResetClearsOnlyNameStampCountAndLock) {
    auto project = ProjectWith({"a", "b"});
    TDeviceTextCodec codec;
    SetProjectName(*project, codec, "Boiler room");
    StampLastChange(*project);
    // Bit 7 is the lock, so 0x85 becomes 0x05: the reset clears that bit and keeps the others.
    // Branch data also stays in the array; with a count of 0 it is simply no longer part of the
    // project.
    project->State = 0x85;
    project->Reserved.fill(0x77);
    const TBranch first = project->Branches[0];
    ResetProject(*project);
    EXPECT_EQ(project->State, 0x05);
    EXPECT_EQ(project->Branch_Count, 0);
    EXPECT_EQ(project->Name[0], 0);
    EXPECT_EQ(project->Last_Change[0], 0);
    EXPECT_EQ(project->Reserved[7], 0x77);
    EXPECT_EQ(std::memcmp(&project->Branches[0], &first, sizeof first), 0);
}

TEST(ProjectHeader, LockTouchesOnlyBit7) {
    auto project = ProjectWith({});
    // The bits around the lock are chosen to catch a plain assignment: locking turns 0x8001 into
    // 0x8081, and unlocking must restore the first value exactly.
    project->State = 0x8001;
    SetLocked(*project, true);
    EXPECT_EQ(project->State, 0x8081);
    EXPECT_TRUE(IsLocked(*project));
    SetLocked(*project, false);
    EXPECT_EQ(project->State, 0x8001);
    EXPECT_FALSE(IsLocked(*project));
}

TEST(ProjectHeader, StampFillsLastChangeAndNothingMore) {
    // Day and month have no leading zero, while hours, minutes and the four-digit year are padded.
    // The second text is 16 characters long and fills the whole field.
    const struct {
        QDateTime When;
        const char* Text;
    } cases[] = {{QDateTime(QDate(2011, 3, 7), QTime(9, 5)), "7.3.2011 09:05"},
                 {QDateTime(QDate(2011, 12, 31), QTime(23, 59)), "31.12.2011 23:59"},
                 {QDateTime(QDate(987, 1, 2), QTime(0, 0)), "2.1.0987 00:00"}};
    for (const auto& c : cases) {
        auto project = ProjectWith({});
        // Old bytes must not survive behind a shorter text, so the expected field is zero after
        // its last character. The marker in the first branch's name reveals a write that runs on
        // too far.
        project->Last_Change.fill(0xEE);
        project->Branches[0].Name[0] = 0xAB;
        StampLastChange(*project, c.When);
        TDeviceText expected{};
        std::memcpy(expected.data(), c.Text, std::strlen(c.Text));
        EXPECT_EQ(project->Last_Change, expected) << c.Text;
        EXPECT_EQ(project->Branches[0].Name[0], 0xAB) << c.Text;
    }
}

TEST(ProjectHeader, TextFieldsHoldSixteenCharacters) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 0;
    auto project = ProjectWith({});
    project->State = 0x1234;
    // The name has exactly 16 characters once its first letter is encoded as the single byte 0xC8.
    // With the field full there is no room for a terminator, and the state word must not receive
    // one.
    SetProjectName(*project, codec, "Čerpadlo 1234567");
    EXPECT_EQ(project->Name[0], 0xC8);
    EXPECT_EQ(project->Name[15], '7');
    EXPECT_EQ(project->State, 0x1234) << "no terminator behind a full field";
    EXPECT_EQ(ProjectName(*project, codec), "Čerpadlo 1234567");
    SetProjectName(*project, codec, "Seventeen letters");
    EXPECT_EQ(ProjectName(*project, codec), "Seventeen letter");
    // A shorter name has to clear the rest of the field; otherwise letters of the previous name
    // would reappear behind it.
    SetProjectName(*project, codec, "ab");
    EXPECT_EQ(ProjectName(*project, codec), "ab");
    EXPECT_EQ(project->Name[2], 0);
    EXPECT_EQ(project->Name[15], 0);
}

TEST(ProjectDocument, TransitionsFollowTheCommands) {
    TDeviceTextCodec codec;
    // One document goes through the whole sequence, so the flags expected in a block include what
    // the earlier blocks left behind. Moving a block changes what the next one proves.
    TProjectDocument document;
    EXPECT_TRUE(document.Untitled);
    EXPECT_FALSE(document.Modified || document.DeviceBound || document.HasFile);
    EXPECT_EQ(document.WindowTitle("New project"), "Velkor 10 User Software - New project");

    document.OpenedFile("/data/a.proj");
    document.Changed();
    EXPECT_TRUE(document.CanSave());
    EXPECT_EQ(document.WindowTitle("New project"), "Velkor 10 User Software - /data/a.proj*");

    SetProjectName(document.Project(), codec, "Pump");
    // Locked beforehand so that the check below shows that reading from the device removes the
    // lock.
    SetLocked(document.Project(), true);
    document.ReadFromDevice(codec);
    EXPECT_EQ(document.DocumentName, "Velkor 10: Pump");
    EXPECT_TRUE(document.DeviceBound);
    EXPECT_FALSE(document.HasFile || document.Modified || document.Untitled);
    EXPECT_FALSE(IsLocked(document.Project()));

    // Saving to a file does not break the tie to the device: both flags hold afterwards. Saving to
    // the device, further down, drops the file again.
    document.SavedAs("/data/b.proj");
    EXPECT_TRUE(document.DeviceBound);
    EXPECT_TRUE(document.HasFile);
    document.Changed();
    document.SavedToDevice(codec);
    EXPECT_EQ(document.DocumentName, "Velkor 10: Pump");
    EXPECT_FALSE(document.HasFile || document.Modified);

    document.ResetProject();
    // Only the last suffix is replaced, so "calc.v2" survives. The imported project is locked and
    // counts as modified, because the .proj file it is named after has not been saved by this
    // step.
    document.ImportedFromWorkbook("/data/calc.v2.xlsm");
    EXPECT_EQ(document.DocumentName, "/data/calc.v2.proj");
    EXPECT_TRUE(document.Modified && document.HasFile && IsLocked(document.Project()));
    EXPECT_FALSE(document.Untitled || document.DeviceBound);

    document.ResetProject();
    // After an export the document has a file but an empty name, and it still counts as modified.
    document.ExportedToWorkbook();
    EXPECT_TRUE(document.Modified && document.HasFile);
    EXPECT_TRUE(document.DocumentName.isEmpty());
    EXPECT_FALSE(document.Untitled);
}

}  // namespace
}  // namespace velkor
