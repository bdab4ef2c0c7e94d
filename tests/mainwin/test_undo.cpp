// Undo and redo of the changes to the project: the steps, their names in the
// Edit menu, the modified mark that follows the saved state, and when they
// are refused.

#include <QAction>
#include <QFile>
#include <cstring>

#include "lang/Mnemonics.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

// Starts the window for each test and gives it edits made the way a user makes them: select a
// node, type into the page, press its button. The undo steps therefore come from the window's own
// handlers and not from changes made directly to the project.
class UndoTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    QString SaveAsFile(const QString& name) {
        const QString path = Path(name);
        // The path has to be scripted before the save, because the handler asks for it while it
        // runs.
        prompt.Script(std::optional<QString>(path));
        win->actSaveAsExecute();
        return path;
    }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        // A file that cannot be opened is reported here, since two unreadable files would both
        // give empty bytes and compare equal.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // The whole project record, the entries past the branch count too.
    QByteArray ProjectBytes() {
        // A copy of the record's raw memory, so a result kept in a variable does not follow later
        // edits. Comparing it is stricter than comparing fields: undo has to bring back every
        // byte, and TProject has to stay a plain record without pointers to data of its own.
        return {reinterpret_cast<const char*>(&Project()), int(sizeof(TProject))};
    }
    QString UndoText() const { return WithoutMnemonic(win->mUndo->text()); }
    QString RedoText() const { return WithoutMnemonic(win->mRedo->text()); }
    bool Starred() const { return win->windowTitle().endsWith('*'); }

    void ConfirmBranch(int index, const QString& name) {
        SelectBranch(index);
        Type(win->diaBranchName, name);
        win->diaBrOkClick();
    }
    void AddBranchAfter(int index, const QString& name) {
        // The new branch goes in behind the selected one and stays selected after OK, so a move
        // that follows acts on it.
        SelectBranch(index);
        win->actAddBranchExecute();
        Type(win->diaBranchName, name);
        ChooseValve(1, 0);
        win->diaBrOkClick();
    }
    void DeleteBranch(int index) {
        SelectBranch(index);
        // Answers the question the delete asks before it removes the branch.
        prompt.Script(PromptButton::Yes);
        win->actDeleteBranchExecute();
    }
    void ConfirmProject(const QString& name) {
        // The project's name is on the root's page, so the root is selected before typing.
        Select(Root());
        Type(win->diaProjectName, name);
        win->diaOkClick();
    }
};

TEST_F(UndoTest, EditsUndoneToTheSavedStateGiveTheSavedFileAndRedoReappliesThem) {
    MakeBranches(4);
    const QString saved = SaveAsFile("saved.proj");
    const QByteArray savedProject = ProjectBytes();
    EXPECT_FALSE(win->mUndo->isEnabled());
    EXPECT_EQ(UndoText(), "Undo");

    // Each edit, then the name the Undo item gives it.
    const struct {
        const char* Name;
        std::function<void()> Edit;
        const char* Step;
    } edits[] = {
        {"confirm", [&] { ConfirmBranch(1, "Riser A"); }, "confirm branch Riser A"},
        {"add", [&] { AddBranchAfter(0, "Riser B"); }, "add branch Riser B"},
        {"move down", [&] { win->actMoveBranchDownExecute(); }, "move branch Riser B down"},
        {"move up", [&] { win->actMoveBranchUpExecute(); }, "move branch Riser B up"},
        {"delete", [&] { DeleteBranch(3); }, "delete branch B3"},
        {"project", [&] { ConfirmProject("Plant room"); }, "confirm project Plant room"},
    };
    // The edits build on each other. B1, B2, B3, B4 becomes B1, Riser A, B3, B4; the add gives B1,
    // Riser B, Riser A, B3, B4; the move down swaps the two risers and the move up swaps them
    // back. Index 3 is then B3, the name the delete step shows.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.Name);
        e.Edit();
        EXPECT_TRUE(win->mUndo->isEnabled());
        EXPECT_EQ(UndoText(), QString("Undo ") + e.Step);
        // A fresh edit leaves nothing to redo, so the item has no step name.
        EXPECT_EQ(RedoText(), "Redo");
        EXPECT_TRUE(Starred());
    }
    const QByteArray edited = ProjectBytes();
    // If the edits had changed nothing, the comparison after the undos would prove nothing.
    ASSERT_NE(edited, savedProject);

    // Undo takes the last edit first, so the table is walked backwards; the step just undone is
    // the one Redo names.
    for (auto e = std::rbegin(edits); e != std::rend(edits); ++e) {
        SCOPED_TRACE(e->Name);
        ASSERT_TRUE(win->mUndo->isEnabled());
        win->actUndoExecute();
        EXPECT_EQ(RedoText(), QString("Redo ") + e->Step);
    }
    EXPECT_EQ(ProjectBytes(), savedProject);
    EXPECT_FALSE(Starred());
    EXPECT_FALSE(win->Document().Modified);
    EXPECT_FALSE(win->mSave->isEnabled());
    EXPECT_FALSE(win->mUndo->isEnabled());
    EXPECT_EQ(BranchCount(Project()), 4);
    EXPECT_EQ(ProjectName(Project(), codec), "");

    for (const auto& e : edits) {
        SCOPED_TRACE(e.Name);
        win->actRedoExecute();
        EXPECT_EQ(UndoText(), QString("Undo ") + e.Step);
    }
    EXPECT_EQ(ProjectBytes(), edited);
    EXPECT_TRUE(Starred());
    EXPECT_FALSE(win->mRedo->isEnabled());

    // Goes back to the saved state once more, this time with every edit still waiting to be
    // redone; none of that may reach the file saved next.
    for (std::size_t i = 0; i < std::size(edits); ++i) win->actUndoExecute();
    EXPECT_EQ(Bytes(SaveAsFile("again.proj")), Bytes(saved));
}

TEST_F(UndoTest, TheStepsBranchIsShownAndSelected) {
    MakeBranches(3);
    DeleteBranch(1);
    // Leaves the branch page, so the undo itself has to bring back the page, the selection and the
    // tree node of the branch it restores.
    Select(Root());
    win->actUndoExecute();
    EXPECT_EQ(win->Document().CurrentBranch, 1);
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabBranch);
    EXPECT_EQ(win->diaBranchName->text(), "B2");
    EXPECT_EQ(win->PrjTree->currentItem(), BranchNode(1));
    EXPECT_EQ(BranchNode(1)->text(0), Translate("Branch") + ": B2");

    ConfirmProject("Boiler");
    // The opposite way: a branch is shown, and undoing a project step has to switch to the project
    // page.
    SelectBranch(2);
    win->actUndoExecute();
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    EXPECT_EQ(win->diaProjectName->text(), "");
    EXPECT_EQ(win->PrjTree->currentItem(), Root());
}

TEST_F(UndoTest, SavingMovesTheCleanStateAndUndoingPastItMarksTheProject) {
    MakeBranches(2);
    SaveAsFile("p.proj");
    ConfirmBranch(0, "One");
    prompt.Script(PromptButton::Yes);
    win->actSaveExecute();
    ASSERT_FALSE(Starred());
    ConfirmBranch(1, "Two");
    win->actUndoExecute();
    EXPECT_FALSE(Starred());
    // The project is now as it was first saved, but the file on disk holds the later save with One
    // in it, so the project counts as modified. One redo reaches that save again and clears the
    // mark.
    win->actUndoExecute();  // before the save
    EXPECT_TRUE(Starred());
    EXPECT_TRUE(win->mSave->isEnabled());
    win->actRedoExecute();
    EXPECT_FALSE(Starred());
}

TEST_F(UndoTest, CancellingANewBranchLeavesTheProjectAsItWas) {
    MakeBranches(3);
    SaveAsFile("p.proj");
    const QByteArray before = ProjectBytes();
    SelectBranch(0);
    win->actAddBranchExecute();
    // The branch was added to the project before its page was confirmed. Cancelling has to take it
    // out again without leaving a step, and the bytes behind the last branch must be restored too.
    win->diaBrCancelClick();
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_FALSE(Starred());
    EXPECT_FALSE(win->mUndo->isEnabled());
}

TEST_F(UndoTest, AReplacedProjectStartsANewStack) {
    MakeBranches(2);
    const QString path = SaveAsFile("p.proj");
    const struct {
        const char* Name;
        std::function<void()> Replace;
    } replacements[] = {
        {"new",
         [&] {
             prompt.Script(PromptButton::No);  // the save question
             win->actNewPrjExecute();
         }},
        {"open",
         [&] {
             prompt.Script(PromptButton::No);
             prompt.Script(std::optional<QString>(path));
             win->actOpenPrjFileExecute();
         }},
    };
    for (const auto& r : replacements) {
        SCOPED_TRACE(r.Name);
        // Gives each round a step to lose and a modified project, so the replacement asks the save
        // question that its script answers with No.
        AddBranchAfter(0, "Extra");
        ASSERT_TRUE(win->mUndo->isEnabled());
        r.Replace();
        EXPECT_FALSE(win->mUndo->isEnabled());
        EXPECT_FALSE(win->mRedo->isEnabled());
        EXPECT_EQ(UndoText(), "Undo");
        EXPECT_FALSE(Starred());
        // Called directly, past the disabled menu item: with an empty stack it must change
        // nothing, so the old project's step cannot reach the new project.
        win->actUndoExecute();
        // Name is a plain character pointer, and the std::string makes this a comparison of texts
        // instead of addresses. A new project has no branches; the opened file has the two it was
        // saved with.
        EXPECT_EQ(BranchCount(Project()), r.Name == std::string("new") ? 0 : 2);
        // After the new project there is no branch left, and the next round adds one behind branch
        // 0, so two are made again.
        MakeBranches(r.Name == std::string("new") ? 2 : 0);
    }
}

TEST_F(UndoTest, RefusedWhileAPageHasEditsTheSessionRunsOrTheProjectIsLocked) {
    MakeBranches(2);
    ConfirmBranch(0, "Kept");
    const QByteArray edited = ProjectBytes();
    const struct {
        const char* Name;
        std::function<void()> Block;
        std::function<void()> Release;
    } blocks[] = {
        {"page edits", [&] { Type(win->diaBranchName, "Typing"); },
         [&] { win->diaBrCancelClick(); }},
        {"project edits",
         [&] {
             Select(Root());
             Type(win->diaProjectName, "Typing");
         },
         [&] { win->diaCancelClick(); }},
        {"session", [&] { win->UsbTestButtonClick(); }, [&] { Finish(); }},
        {"locked",
         [&] {
             // The flag is set directly in the record, so the window has to be told to work out
             // its commands again, here and when the lock is released.
             SetLocked(Project(), true);
             win->UpdateCommands();
         },
         [&] {
             SetLocked(Project(), false);
             win->UpdateCommands();
         }},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.Name);
        b.Block();
        EXPECT_FALSE(win->mUndo->isEnabled());
        // The handler is called although the item is disabled: it has to refuse by itself. The
        // step still named after the release shows that it was not used up.
        win->actUndoExecute();
        b.Release();
        EXPECT_TRUE(win->mUndo->isEnabled());
        EXPECT_EQ(UndoText(), "Undo confirm branch Kept");
    }
    // The lock is part of the record compared next, so it has to be off for the bytes to match.
    SetLocked(Project(), false);
    EXPECT_EQ(ProjectBytes(), edited);
}

TEST_F(UndoTest, TheItemsFollowTheLanguage) {
    MakeBranches(1);
    DeleteBranch(0);
    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(1);  // Czech
        return true;
    };
    win->actLanguageExecute();
    // The step was made before the switch, yet its name is translated as well as the word around
    // it, so the text is built anew in the current language.
    EXPECT_EQ(UndoText(), TranslateFormat("Undo %s", TranslateFormat("delete branch %s", "B1")));
    // The fixed text is needed beside the check above, which would also pass if nothing were
    // translated and both sides stayed English.
    EXPECT_EQ(UndoText(), QString::fromUtf8("Zpět: odstranění větve B1"));
    EXPECT_EQ(RedoText(), QString::fromUtf8("Znovu"));
    EXPECT_TRUE(win->mUndo->text().contains('&'));
}

}  // namespace
}  // namespace velkor::test
