// The project editor without a window: every edit is one step that undo
// takes back to the byte, a refused edit changes nothing, and the modified
// mark follows the steps.

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <functional>
#include <memory>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "session/ProjectEditor.h"
#include "tests/device/ValveFixture.h"
#include "units/Units.h"

namespace velkor::test {
namespace {

bool SameBytes(const TProject& a, const TProject& b) {
    return std::memcmp(&a, &b, sizeof(TProject)) == 0;
}

class ProjectEditorTest : public ::testing::Test {
  public:  // the case tables' lambdas reach in
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    TUnits units;  // l/h and kPa below
    TProjectDocument document;
    bool held = false;
    TProjectEditor editor{document, codec, [this] { return held; }};
    std::vector<int> shown;  // the branches Edited named

    void SetUp() override {
        FillDatabase(valves, DemoMakers());
        units.FlowUnit = LitresPerHourUnit;
        units.PressureUnit = DefaultPressureUnit;
        QObject::connect(&editor, &TProjectEditor::Edited, [this](int b) { shown.push_back(b); });
        // Three confirmed branches on "A-Preset" (0..6), as a file would bring them.
        TProject& p = document.Project();
        for (int i = 0; i < 3; ++i) {
            InsertBranch(p, i - 1);
            InitBranch(p, i);
            SetBranchName(p.Branches[i], codec, QString("Riser %1").arg(i + 1));
            p.Branches[i].Request_Flow = 100.0 * (i + 1);
        }
        SetProjectName(p, codec, "Plant");
    }

    // Branch i as it is, with some texts changed.
    TBranchInput Input(int i, std::initializer_list<std::pair<BranchFieldIndex, QString>> texts) {
        TBranchInput input = InputOf(document.Project().Branches[i], valves, codec);
        for (const auto& [field, text] : texts) input.Values[field] = text;
        return input;
    }

    std::unique_ptr<TProject> Copy() const {
        return std::make_unique<TProject>(document.Project());
    }
};

// Each kind of edit: one step, undone to the byte and redone to the byte,
// with the modified mark back off once it is undone.
TEST_F(ProjectEditorTest, EachEditIsOneStepUndoneAndRedoneToTheByte) {
    const struct {
        const char* name;
        std::function<TEditRefusal(ProjectEditorTest&)> edit;
        const char* undoText;
    } cases[] = {
        {"project", [](auto& t) { return t.editor.ConfirmProject("Boiler room"); },
         "Undo confirm project Boiler room"},
        {"branch",
         [](auto& t) {
             return t.editor.ConfirmBranch(1, t.Input(1, {{FinalFlowField, "210"}}), t.valves,
                                           t.units);
         },
         "Undo confirm branch Riser 2"},
        {"delete", [](auto& t) { return t.editor.DeleteBranch(0); }, "Undo delete branch Riser 1"},
        {"up", [](auto& t) { return t.editor.MoveBranch(2, -1); }, "Undo move branch Riser 3 up"},
        {"down", [](auto& t) { return t.editor.MoveBranch(0, 1); },
         "Undo move branch Riser 1 down"},
        {"add",
         [](auto& t) {
             if (auto refused = t.editor.BeginAddBranch(2, 2)) return refused;
             TBranchInput input = t.Input(3, {{RequestFlowField, "40"}});
             input.Name = "Riser 4";
             input.Manufacturer = 0;
             input.Type = 0;
             return t.editor.ConfirmBranch(3, input, t.valves, t.units);
         },
         "Undo add branch Riser 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Restart();
        document.Modified = false;
        const auto before = Copy();
        ASSERT_FALSE(c.edit(*this));
        const auto after = Copy();
        EXPECT_FALSE(SameBytes(*before, *after));
        EXPECT_TRUE(document.Modified);
        EXPECT_EQ(editor.UndoText(), c.undoText);
        ASSERT_TRUE(editor.CanUndo());
        editor.Undo();
        EXPECT_TRUE(SameBytes(*before, document.Project()));
        EXPECT_FALSE(document.Modified);
        EXPECT_FALSE(editor.CanUndo());
        editor.Redo();
        EXPECT_TRUE(SameBytes(*after, document.Project()));
        EXPECT_TRUE(document.Modified);
        editor.Undo();  // the next case starts from the same project
    }
}

TEST_F(ProjectEditorTest, AConfirmedBranchTakesItsValuesInTheDisplayUnits) {
    units.FlowUnit = 2;  // m3/h
    const double kept = 123.456789;
    document.Project().Branches[0].Initial_Flow = kept;
    TBranchInput input = Input(0, {{RequestFlowField, "1,5"}, {FinalPresettingField, "2.5"}});
    input.Name = "Riser one";
    ASSERT_FALSE(editor.ConfirmBranch(0, input, valves, units));
    const TBranch& b = document.Project().Branches[0];
    EXPECT_EQ(BranchName(b, codec), "Riser one");
    EXPECT_NEAR(double(b.Request_Flow), 1500.0, 1e-3);
    EXPECT_DOUBLE_EQ(double(b.Final_Presetting), 2.5);
    // A value nobody typed keeps every digit, not the shown decimals.
    EXPECT_EQ(double(b.Initial_Flow), kept);
    EXPECT_EQ(shown.back(), 0);
}

// The page's checks in the page's order, each with its message; nothing
// changes and no step is made.
TEST_F(ProjectEditorTest, ARefusedBranchChangesNothing) {
    const struct {
        const char* name;
        std::function<void(TBranchInput&)> change;
        BranchInputPart part;
        BranchFieldIndex field;
        const char* message;
    } cases[] = {
        {"no name", [](auto& in) { in.Name.clear(); }, BranchInputPart::Name, RequestFlowField,
         "Please fill name"},
        {"no maker", [](auto& in) { in.Manufacturer = -1; }, BranchInputPart::Manufacturer,
         RequestFlowField, "Select manufacturer"},
        {"no type", [](auto& in) { in.Type = -1; }, BranchInputPart::Type, RequestFlowField,
         "Select type"},
        {"type beyond the maker's", [](auto& in) { in.Type = 2; }, BranchInputPart::Type,
         RequestFlowField, "Select type"},
        {"not a number", [](auto& in) { in.Values[FinalPressureField] = "12x"; },
         BranchInputPart::Value, FinalPressureField, "Final pressure is not a number"},
        {"pressure beyond the limit", [](auto& in) { in.Values[InitialPressureField] = "2001"; },
         BranchInputPart::Value, InitialPressureField, "Please fill valid pressure"},
        {"negative flow", [](auto& in) { in.Values[FinalFlowField] = "-1"; },
         BranchInputPart::Value, FinalFlowField, "Please fill valid flow"},
        {"presetting beyond the valve",
         [](auto& in) { in.Values[InitialPresettingField] = "6.01"; }, BranchInputPart::Value,
         InitialPresettingField, "Please fill valid presetting"},
        // Pressures are checked before flows, as on the page.
        {"first refusal wins",
         [](auto& in) {
             in.Values[FinalFlowField] = "-1";
             in.Values[FinalPressureField] = "x";
         },
         BranchInputPart::Value, FinalPressureField, "Final pressure is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Copy();
        TBranchInput input = Input(1, {});
        c.change(input);
        const TEditRefusal refused = editor.ConfirmBranch(1, input, valves, units);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Part, c.part);
        if (c.part == BranchInputPart::Value) {
            EXPECT_EQ(refused->Field, c.field);
        }
        EXPECT_EQ(refused->Message, c.message);
        EXPECT_TRUE(SameBytes(*before, document.Project()));
        EXPECT_FALSE(editor.CanUndo());
        EXPECT_FALSE(document.Modified);
    }
}

TEST_F(ProjectEditorTest, APresettingOfAValveWithoutOneIsNotChecked) {
    TBranchInput input = Input(0, {{FinalPresettingField, "99"}});
    input.Type = 1;  // "A-Plain"
    EXPECT_FALSE(editor.ConfirmBranch(0, input, valves, units));
    EXPECT_EQ(document.Project().Branches[0].Valve_Index, 1);
}

// A branch whose valve the database does not hold keeps it unless the user
// picks one: its input names no valve.
TEST_F(ProjectEditorTest, AnUnknownValveIsNeverReplacedBehindTheUsersBack) {
    document.Project().Branches[0].Valve_Index = 900;
    const TEditRefusal refused = editor.ConfirmBranch(0, Input(0, {}), valves, units);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, "Select manufacturer");
    EXPECT_EQ(document.Project().Branches[0].Valve_Index, 900);
}

TEST_F(ProjectEditorTest, ACancelledAdditionLeavesTheProjectAndItsMarkAsTheyWere) {
    const auto before = Copy();
    ASSERT_FALSE(editor.BeginAddBranch(0, -1));
    EXPECT_EQ(BranchCount(document.Project()), 4);
    EXPECT_TRUE(editor.AddPending());
    EXPECT_FALSE(editor.CanUndo()) << "no step while the new branch waits";
    editor.CancelAddBranch();
    EXPECT_TRUE(SameBytes(*before, document.Project()));
    EXPECT_FALSE(document.Modified);
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(ProjectEditorTest, NoBranchBeyondTheLimit) {
    TProject& p = document.Project();
    for (int i = BranchCount(p); i < MaxBranches; ++i) InsertBranch(p, i - 1);
    const auto before = Copy();
    const TEditRefusal refused = editor.BeginAddBranch(0, -1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, "Cannot add branch (maximum 1500 branches)");
    EXPECT_TRUE(SameBytes(*before, document.Project()));
}

// An imported project is locked: its branches cannot be edited, but the
// import itself can be undone, which unlocks it again.
TEST_F(ProjectEditorTest, AnImportIsOneStepAndLocksTheProject) {
    const auto before = Copy();
    auto imported = Copy();
    SetLocked(*imported, true);
    imported->Branches[0].Final_Flow = 77;
    editor.ReplaceByImport(*imported, "/work/plant.xlsx");
    EXPECT_EQ(document.DocumentName, "/work/plant.proj");
    const auto locked = Copy();
    for (const TEditRefusal& refused :
         {editor.ConfirmProject("Other"), editor.DeleteBranch(0), editor.MoveBranch(0, 1),
          editor.BeginAddBranch(0, -1), editor.ConfirmBranch(0, Input(0, {}), valves, units)}) {
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Message, "The project is locked and cannot be changed");
    }
    EXPECT_TRUE(SameBytes(*locked, document.Project()));
    ASSERT_TRUE(editor.CanUndo());
    editor.Undo();
    EXPECT_TRUE(SameBytes(*before, document.Project()));
    EXPECT_FALSE(IsLocked(document.Project()));
}

TEST_F(ProjectEditorTest, NothingIsEditedOrUndoneWhileAnOperationHoldsTheProject) {
    ASSERT_FALSE(editor.DeleteBranch(2));
    held = true;
    const auto before = Copy();
    const TEditRefusal refused = editor.DeleteBranch(0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, "Wait until the running operation has ended");
    EXPECT_FALSE(editor.CanUndo());
    editor.Undo();
    EXPECT_TRUE(SameBytes(*before, document.Project()));
}

// Saved, the project is clean; a step undone past the save makes it
// modified again, and redone back to the save clean again.
TEST_F(ProjectEditorTest, TheModifiedMarkFollowsTheSavedState) {
    ASSERT_FALSE(editor.MoveBranch(0, 1));
    document.Modified = false;  // as a save leaves it
    editor.Saved();
    EXPECT_FALSE(editor.Modified());
    editor.Undo();
    EXPECT_TRUE(editor.Modified());
    editor.Redo();
    EXPECT_FALSE(editor.Modified());
    editor.Restart();
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.UndoText(), "Undo");
}

}  // namespace
}  // namespace velkor::test
