// Project and branch commands, their enabling, the save question, language
// and units.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "lang/Mnemonics.h"
#include "prompt/WidgetPrompt.h"
#include "tests/mainwin/MainFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace velkor::test {
namespace {

// These tests call the act...Execute methods directly, which passes by the enabled state of the
// menu items, so enabling is checked apart through isEnabled(). Answers are queued with
// prompt.Script() before the command that asks, and prompt.Shown() then tells what was asked.
// Results are read from the document, the widgets and files written below Path(). The tests at the
// end leave the fixture and work real modal boxes from timers, because such a call does not return
// until its box closes.
class CommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    // Saves the current project as a file and reopens nothing.
    QString SaveAsFile(const QString& name) {
        // The answer is queued first because the command asks for the file name before it returns.
        // That dialog stays recorded in prompt.Shown(), so a test that counts prompts after this
        // call clears them.
        const QString path = Path(name);
        prompt.Script(std::optional<QString>(path));
        win->actSaveAsExecute();
        return path;
    }
};

TEST_F(CommandsTest, AddRefusesTheBranchAfter1500) {
    // One below the limit: with 1499 branches the first add must pass silently and reach 1500, and
    // the second add after the cancel must reach it again. The third add meets a full list and is
    // refused with the count unchanged.
    MakeBranches(MaxBranches - 1);
    SelectBranch(0);
    win->actAddBranchExecute();
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(BranchCount(Project()), MaxBranches);
    win->diaBrCancelClick();  // removes it again
    win->actAddBranchExecute();
    win->diaBranchName->setText("Last");
    ChooseValve(0, 0);
    win->diaBrOkClick();
    ASSERT_EQ(BranchCount(Project()), MaxBranches);

    // Drops what the earlier adds may have shown, since the next check compares the whole list of
    // texts with the one refusal.
    prompt.Clear();
    win->actAddBranchExecute();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Cannot add branch (maximum 1500 branches)"});
    EXPECT_EQ(BranchCount(Project()), MaxBranches);
}

// Deleting the last of four branches (index 3) leaves no branch at that index, so the selection
// moves to index 2, "B3". When the only branch is deleted there is none to move to: the project
// page comes up and both delete actions go off.
TEST_F(CommandsTest, DeleteKeepsACurrentBranchOrFallsBackToTheProject) {
    MakeBranches(4);
    SelectBranch(3);
    prompt.Script(PromptButton::Yes);
    win->actDeleteBranchExecute();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Delete the branch \"B4\"?"});
    EXPECT_EQ(BranchCount(Project()), 3);
    EXPECT_EQ(win->Document().CurrentBranch, 2);
    EXPECT_EQ(win->diaBranchName->text(), "B3");
    EXPECT_TRUE(win->Document().Modified);

    // A second window with an empty project replaces the first. It needs its own Start(), as in
    // SetUp, before branches can be made in it.
    MakeWindow();
    Start();
    MakeBranches(1);
    SelectBranch(0);
    prompt.Script(PromptButton::Yes);
    win->actDeleteBranchExecute();
    EXPECT_EQ(BranchCount(Project()), 0);
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    EXPECT_FALSE(win->mDeleteBranch->isEnabled());
    EXPECT_FALSE(win->mDeleteBranch2->isEnabled());
}

// The Modified check also rests on MakeBranches and SelectBranch leaving the flag alone. A helper
// that set it would fail this test without any fault in the delete command.
TEST_F(CommandsTest, DeleteAnsweredNoKeepsTheBranch) {
    MakeBranches(2);
    SelectBranch(1);
    prompt.Script(PromptButton::No);
    win->actDeleteBranchExecute();
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_FALSE(win->Document().Modified);
}

// The menu and its second set of actions must agree, so each case checks both. With three branches
// the last index is 2, where Down goes off; the project node gives the same pair as branch 0, Up
// off and Down on.
TEST_F(CommandsTest, MoveEnablingAtTheEndsOfTheList) {
    MakeBranches(3);
    struct Case {
        int branch;  // -1: the project node
        bool up, down;
    };
    for (const Case c :
         {Case{-1, false, true}, Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.branch);
        if (c.branch < 0)
            Select(Root());
        else
            SelectBranch(c.branch);
        EXPECT_EQ(win->mMoveBranchUp->isEnabled(), c.up);
        EXPECT_EQ(win->mMoveBranchUp2->isEnabled(), c.up);
        EXPECT_EQ(win->mMoveBranchDown->isEnabled(), c.down);
        EXPECT_EQ(win->mMoveBranchDown2->isEnabled(), c.down);
    }
}

// The list starts as B1, B2, B3 with B2 selected. Moving down gives B1, B3, B2 and current index
// 2; a second move down is refused at the end. Two moves up give B2, B1, B3 and index 0, and a
// third is refused. The refusals come from the commands themselves, as the calls here do not ask
// whether the menu item is enabled.
TEST_F(CommandsTest, MovesSwapNeighboursAndFollowTheBranch) {
    MakeBranches(3);
    SelectBranch(1);
    win->actMoveBranchDownExecute();
    EXPECT_EQ(win->StatusText(), "Moving branch down");
    EXPECT_EQ(win->Document().CurrentBranch, 2);
    EXPECT_EQ(BranchName(Project().Branches[2], codec), "B2");
    win->actMoveBranchDownExecute();
    EXPECT_EQ(win->StatusText(), "Cannot move branch");
    win->actMoveBranchUpExecute();
    win->actMoveBranchUpExecute();
    EXPECT_EQ(win->Document().CurrentBranch, 0);
    EXPECT_EQ(BranchName(Project().Branches[0], codec), "B2");
    win->actMoveBranchUpExecute();
    EXPECT_EQ(win->StatusText(), "Cannot move branch");
}

TEST_F(CommandsTest, LockedProjectCannotBeEdited) {
    MakeBranches(3);
    // The lock is set before the branch is selected, and nothing else is called to refresh the
    // window, so the actions and fields have to take up the lock on that selection.
    SetLocked(Project(), true);
    SelectBranch(1);
    for (QAction* a :
         {win->mAddBranch, win->mAddBranch2, win->mDeleteBranch, win->mDeleteBranch2,
          win->mMoveBranchUp, win->mMoveBranchUp2, win->mMoveBranchDown, win->mMoveBranchDown2})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{win->diaBranchName, win->diaProjectName,
                                                      win->diaBranchType, win->RequestedFlow.Edit})
        EXPECT_FALSE(w->isEnabled());
    // The lock bars edits to the project, not writing a copy of it to a file.
    EXPECT_TRUE(win->mSaveAsPrj->isEnabled());
    prompt.Clear();
    // The branch page has its own way into editing besides the actions, a left click on its tab,
    // and that has to refuse as well.
    EXPECT_FALSE(win->CmBranchActivate(Qt::LeftButton, BranchTab()));
}

// Typing into a branch field opens an edit that waits for OK or Cancel. Until then the commands
// that would leave, save or change the project are off, so that none of them runs on a
// half-entered branch. Cancel drops the edit and gives the menu back.
TEST_F(CommandsTest, ConfirmPanelLocksTheMainMenuButNotTheInstrumentItems) {
    MakeBranches(1);
    SelectBranch(0);
    Type(win->diaBranchName, "X");
    for (QAction* a : {win->mNewPrj, win->mOpenPrj, win->mSave, win->mSaveAsPrj, win->mExit,
                       win->mAddBranch, win->mDeleteBranch, win->mUnits, win->mLanguage})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(win->mOpenPrjFromDevice->isEnabled());
    win->diaBrCancelClick();
    EXPECT_TRUE(win->mSaveAsPrj->isEnabled());
    EXPECT_TRUE(win->mPrint->isEnabled());  // back with the rest of the menu
}

TEST_F(CommandsTest, SaveAsThenSaveAndOpenKeepEveryValue) {
    MakeBranches(2);
    SetProjectName(Project(), codec, "Kept");
    // 1234.5 has an exact binary form even in single precision, so the value read back can be
    // compared for equality. A value such as 0.1 would need a tolerance here.
    Project().Branches[1].Final_Flow = 1234.5;
    Project().Branches[1].Valve_Chksm = 77;
    const QString path = SaveAsFile("kept.proj");
    EXPECT_EQ(win->StatusText(), "Project saved");
    EXPECT_EQ(win->windowTitle(), "Velkor 10 User Software - " + path);
    EXPECT_FALSE(win->mSave->isEnabled());

    // The document is marked as changed behind the window's back, so UpdateCommands() is called to
    // bring the Save item and the star in the title up to date.
    WritableDocument(win->Desk()).Changed();
    win->UpdateCommands();
    EXPECT_TRUE(win->mSave->isEnabled());
    EXPECT_TRUE(win->windowTitle().endsWith("*"));
    win->actSaveExecute();
    EXPECT_FALSE(win->Document().Modified);

    // The project is emptied first, so that the values checked below can have come only from the
    // file. The save just before cleared Modified, and so no save question stands in the way of
    // the new project.
    win->actNewPrjExecute();
    prompt.Script(std::optional<QString>(path));
    win->actOpenPrjFileExecute();
    EXPECT_EQ(win->StatusText(), "Project opened");
    EXPECT_EQ(ProjectName(Project(), codec), "Kept");
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_EQ(double(Project().Branches[1].Final_Flow), 1234.5);
    EXPECT_EQ(Project().Branches[1].Valve_Chksm, 77);
    EXPECT_TRUE(win->Document().HasFile);
}

TEST_F(CommandsTest, InstrumentSaveAndWorkbookExportNeedATitledProject) {
    // Each round ends with a new project, which returns the window to the untitled state that the
    // next action needs at its start. The second round writes the same file again.
    for (QAction* a : {win->mSaveProjectToDevice, win->mExportXLS2}) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_FALSE(a->isEnabled());
        SaveAsFile("titled.proj");
        EXPECT_TRUE(a->isEnabled());
        win->actNewPrjExecute();
        EXPECT_FALSE(a->isEnabled());
    }
}

TEST_F(CommandsTest, SaveThatCannotWriteKeepsTheProjectModified) {
    MakeBranches(1);
    WritableDocument(win->Desk()).Changed();
    const QString bad = Path("missing-folder/p.proj");
    prompt.Script(std::optional<QString>(bad));
    win->actSaveAsExecute();
    // Two prompts are expected, the file dialog at index 0 and the error message at index 1. A
    // failed save leaves the project both modified and untitled, as if the command had not been
    // given.
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[1].text, bad + " or its folder does not exist");
    EXPECT_EQ(prompt.Shown()[1].title, "Cannot save the project file");
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(win->Document().Untitled);
    EXPECT_NE(win->StatusText(), "Project saved");

    // A file project whose file became unwritable.
    const QString path = SaveAsFile("p.proj");
    WritableDocument(win->Desk()).Changed();
    // Pointing the document at a folder that does not exist stands in for a file that can no
    // longer be written. The file saved before stays at its old path, which the last check looks
    // for.
    WritableDocument(win->Desk()).DocumentName = bad;
    // SaveAsFile has left "Project saved" in the status bar, which could not be told from a wrong
    // success report. With a single branch this move is refused and puts its own text there, and
    // that text must still stand after the failed save.
    win->actMoveBranchUpExecute();  // leaves a status text of its own
    prompt.Clear();
    win->actSaveExecute();
    // Only the error is shown: a project that has a file is saved without asking for a name.
    EXPECT_EQ(prompt.Shown().size(), 1);
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_EQ(win->StatusText(), "Cannot move branch");
    EXPECT_TRUE(QFile::exists(path));
}

// The system refuses the bytes below every buffer, as a full disk does: the
// save says so in the interface language and names the file; the old file
// stays and the project stays modified.
TEST_F(CommandsTest, SaveOntoADiskThatRefusesTheBytesKeepsTheOldFileAndModified) {
    MakeBranches(3);
    const QString path = SaveAsFile("kept.proj");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are taken before the failing save and compared with the file afterwards, so a file
    // cut short or partly overwritten fails the test.
    const QByteArray old = file.readAll();
    file.close();
    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(1);  // Czech
        return true;
    };
    win->actLanguageExecute();
    SetProjectName(Project(), codec, "Changed");
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();
    {
        // The limit holds only inside this block, so it is gone before the file is read back and
        // before later tests write. It has to stay below the size of a project with three
        // branches, or the save would succeed.
        FileSizeLimit limit(200);
        win->actSaveExecute();
    }
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].text, TranslateFormat("%s could not be saved", path));
    // Comparing with TranslateFormat alone would also pass if that gave back the English text.
    // This line makes sure that the message really is in another language.
    EXPECT_NE(prompt.Shown()[0].text, path + " could not be saved");
    EXPECT_EQ(prompt.Shown()[0].title, Translate("Cannot save the project file"));
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(win->windowTitle().endsWith("*"));
    EXPECT_NE(win->StatusText(), Translate("Project saved"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
}

TEST_F(CommandsTest, OpenThatCannotReadLeavesTheProjectAsItWas) {
    MakeBranches(2);
    // Saving first gives the document a known path to compare with and leaves it unmodified. A
    // modified project would bring a save question, and the count of two prompts below would no
    // longer hold.
    const QString path = SaveAsFile("good.proj");
    QFile bad(Path("bad.proj"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a project\n");
    bad.close();
    // One file exists but is no project, the other does not exist. Either way the open dialog is
    // followed by one message that names the file, and the document keeps its path and both
    // branches.
    for (const QString& name : {Path("bad.proj"), Path("absent.proj")}) {
        prompt.Clear();
        prompt.Script(std::optional<QString>(name));
        win->actOpenPrjFileExecute();
        ASSERT_EQ(prompt.Shown().size(), 2);
        EXPECT_TRUE(prompt.Shown()[1].text.contains(name));
        EXPECT_EQ(win->Document().DocumentName, path);
        EXPECT_EQ(BranchCount(Project()), 2);
        EXPECT_NE(win->StatusText(), "Project opened");
    }
}

TEST_F(CommandsTest, OpenCancelledChangesNothing) {
    MakeBranches(2);
    win->actOpenPrjFileExecute();  // the scripted prompt cancels the dialog
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_TRUE(win->Document().Untitled);
}

TEST_F(CommandsTest, AskToSaveForEachKindOfProject) {
    // A file project: Yes saves to the same file.
    MakeBranches(1);
    const QString path = SaveAsFile("ask.proj");
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();
    prompt.Script(PromptButton::Yes);
    win->actNewPrjExecute();
    // A list of exactly one text shows that Yes saved without a file dialog, since the project
    // already had its path.
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Save now?"});
    EXPECT_EQ(prompt.Shown()[0].title, "Project was not saved to disk");
    EXPECT_TRUE(win->windowTitle().endsWith(" - New project"));
    // Reads the file into a separate project, because the window has by now gone on to a new,
    // empty one.
    TProject reread{};
    ASSERT_FALSE(ReadProjectFile(reread, path, codec).Failed());
    EXPECT_EQ(BranchCount(reread), 1);

    // An instrument project without a file: only the instrument question.
    WritableDocument(win->Desk()).DeviceBound = true;
    // Together with DeviceBound, and with no file since the new project, this makes a project that
    // belongs to the instrument. It gets the question about saving to the instrument and not the
    // one about saving to disk; No lets the new project go ahead.
    WritableDocument(win->Desk()).Untitled = false;
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();
    prompt.Script(PromptButton::No);
    win->actNewPrjExecute();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Save now to Velkor10?"});

    // Untitled: cancelling the question, or the save-as dialog it leads to,
    // abandons the command and keeps the project.
    MakeBranches(1);
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();
    prompt.Script(PromptButton::Cancel);
    win->actNewPrjExecute();
    EXPECT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(BranchCount(Project()), 1);
    // The change was made directly on the document, so the title shows its star only after this
    // refresh.
    win->UpdateCommands();
    EXPECT_TRUE(win->windowTitle().endsWith(" - New project*"));
    prompt.Clear();
    prompt.Script(PromptButton::Yes);
    // The answers are used in the order they are asked for: Yes to the question, then an empty
    // value, which cancels the save-as dialog that Yes leads to. That makes two prompts, and the
    // project is still there and still modified.
    prompt.Script(std::optional<QString>{});
    win->actNewPrjExecute();
    EXPECT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(BranchCount(Project()), 1);
    EXPECT_TRUE(win->Document().Modified);
}

// Save as offers the project's name without the characters file systems
// refuse; a project with a file offers that file.
TEST_F(CommandsTest, SaveAsSuggestsANameFileSystemsAccept) {
    MakeBranches(1);
    WritableDocument(win->Desk()).Untitled = false;
    WritableDocument(win->Desk()).HasFile = false;
    WritableDocument(win->Desk()).DeviceBound = true;
    // The colon, the slash and the asterisk each become an underscore, while the space after the
    // colon stays. No answer is scripted, so the dialog is cancelled and nothing is written; only
    // its suggestion matters.
    WritableDocument(win->Desk()).DocumentName = "Velkor 10: Plant/A*B";
    win->actSaveAsExecute();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(QFileInfo(prompt.Shown()[0].suggested).fileName(), "Velkor 10_ Plant_A_B");

    prompt.Clear();
    WritableDocument(win->Desk()).HasFile = true;
    WritableDocument(win->Desk()).DocumentName = "/tmp/a:b.proj";
    win->actSaveAsExecute();
    // An existing path is offered unchanged, colon and folders included, since replacing
    // characters would name another file. value(0) gives an empty entry if no dialog was shown, so
    // the check then fails without reading past the list.
    EXPECT_EQ(prompt.Shown().value(0).suggested, "/tmp/a:b.proj");
}

TEST_F(CommandsTest, LanguageSwitchSetsTheTranslatedCaptions) {
    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(1);  // Czech
        return true;
    };
    win->actLanguageExecute();
    EXPECT_EQ(win->StatusText(), "");
    EXPECT_EQ(win->Settings().Language, 1);
    const QString projects = Translate("-------- Projects --------");
    // Shows that the Czech text differs from the English one, without which the caption checks
    // below would prove nothing.
    EXPECT_NE(projects, "-------- Projects --------");
    EXPECT_EQ(WithoutMnemonic(win->mProjects->text()), projects);
    EXPECT_EQ(WithoutMnemonic(win->mOpenPrj->text()), Translate("Open") + "...");
    EXPECT_NE(win->mFile->title(), "File");
    EXPECT_EQ(win->diaVersion->text(), " " + Translate("Version") + " 0.2.4");
    EXPECT_EQ(Root()->text(0), Translate("Project"));
    // These two captions keep their English wording in Czech, and the codec's device language also
    // stays at 0: changing the interface language does not carry over to it.
    EXPECT_EQ(WithoutMnemonic(win->mSetupPage->text()), "Setup page...");
    EXPECT_EQ(win->UsbTestButton->text(), "Test USB");
    EXPECT_EQ(codec.DeviceLanguage, 0);

    // Returning false is a cancelled dialog, after which the captions must stay Czech.
    dialogs.ChooseLanguage = [] { return false; };
    win->actLanguageExecute();
    EXPECT_EQ(WithoutMnemonic(win->mProjects->text()), projects);
}

// The texts of a question's standard buttons, read while it is up, and the
// file dialog's Cancel button; both closed again.
QStringList StandardButtonTexts() {
    QStringList texts;
    // The timer is set before the box opens, because Message() does not return while the box is
    // up; its event loop then runs the lambda. Capturing by reference works because the call
    // returns only after the box is closed.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            texts << WithoutMnemonic(button->text());
        modal->close();
    });
    TWidgetPrompt widgets;
    widgets.Message("?", "?", PromptIcon::Question,
                    {PromptButton::Yes, PromptButton::No, PromptButton::Cancel});
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible()) texts << WithoutMnemonic(button->text());
        dialog->close();
    });
    widgets.SaveFileName("?", QString(), "Project files (*.proj)");
    // Sorting makes the result independent of button order, so that the English lists from before
    // and after the Czech one can be compared whole.
    texts.sort();
    return texts;
}

// Qt's own buttons and dialogs follow the chosen language, and back.
TEST_F(CommandsTest, QuestionsAndFileDialogsSpeakTheChosenLanguage) {
    const QStringList english = StandardButtonTexts();
    EXPECT_TRUE(english.contains("Yes") && english.contains("Cancel"))
        << english.join('|').toStdString();
    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(1);  // Czech
        return true;
    };
    win->actLanguageExecute();
    const QStringList czech = StandardButtonTexts();
    for (const char* text : {"Ano", "Ne", "Zrušit", "Uložit"})
        EXPECT_TRUE(czech.contains(QString::fromUtf8(text))) << czech.join('|').toStdString();
    EXPECT_FALSE(czech.contains("Yes") || czech.contains("Cancel"))
        << czech.join('|').toStdString();

    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(0);
        return true;
    };
    win->actLanguageExecute();
    EXPECT_EQ(StandardButtonTexts(), english);
}

TEST_F(CommandsTest, UnitsDialogRebuildsTreeAndPages) {
    MakeBranches(1);
    // The flow is kept in l/h: 1500 l/h reads as 1.5 in m3/h. It is written straight into the
    // project, so the tree is refreshed by hand before the units change.
    Project().Branches[0].Request_Flow = 1500;
    win->RefreshTree();
    SelectBranch(0);
    dialogs.ChooseUnits = [](int& flow, int& pressure) {
        flow = 2;      // m3/h
        pressure = 0;  // Pa
        return true;
    };
    win->actUnitsExecute();
    EXPECT_EQ(units.FlowUnit, 2);
    EXPECT_EQ(Lines(BranchNode(0))[2], "Requested flow[m3/h]: 1.5");
    EXPECT_EQ(win->RequestedFlow.Edit->text(), "1.5");
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    // Closing writes the settings file, which is then read back to show that the chosen unit was
    // kept.
    win->CmClose();
    EXPECT_EQ(LoadSettings(Path("velkordesk.ini")).FlowUnit, 2);

    // The callback changes its argument and then cancels. The unit must stay at 2, so a value set
    // in a cancelled dialog may not reach the settings.
    dialogs.ChooseUnits = [](int& flow, int&) {
        flow = 5;
        return false;
    };
    win->actUnitsExecute();
    EXPECT_EQ(units.FlowUnit, 2);
}

// The save dialog puts the project extension on a bare name itself, so that
// the file it asks about replacing is the file that would be written.
TEST(SaveDialog, AsksBeforeReplacingTheFileTheExtensionNames) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    QFile existing(folder + "/kept.proj");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString question;
    QPointer<QFileDialog> dialog;
    // Runs while the question is up: it notes the text and answers No, which returns to the file
    // dialog. The file dialog is then still open, so a further timer rejects it once accept() has
    // unwound; without that, SaveFileName would not return. The QPointer covers the case that the
    // dialog is already gone.
    const auto answerAndLeave = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->done(QMessageBox::No);
        }
        QTimer::singleShot(0, [&] {
            if (dialog) dialog->reject();
        });
    };
    QTimer::singleShot(0, [&] {
        dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Has to be queued before accept(), which blocks as soon as it asks about replacing the
        // file. The timer then fires inside the loop of that question.
        QTimer::singleShot(0, answerAndLeave);
        dialog->selectFile(folder + "/kept");
        // QFileDialog's own accept() is protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's version still runs.
        static_cast<QDialog*>(dialog.data())->accept();  // as the Save button does
    });
    TWidgetPrompt widgets;
    const std::optional<QString> chosen =
        widgets.SaveFileName("Save as...", folder, "Project files (*.proj);;All Files (*)");
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(question.contains("kept.proj")) << question.toStdString();
}

// A question the program withdraws (its operation ended) closes as a box
// closed unanswered does; with none showing, nothing happens.
TEST(WidgetPromptTest, AWithdrawnQuestionClosesUnanswered) {
    TWidgetPrompt widgets;
    // The expected answer depends on the buttons offered: Cancel where there is one, otherwise No.
    const struct {
        QList<PromptButton> Buttons;
        PromptButton Answer;
    } cases[] = {
        {{PromptButton::Yes, PromptButton::No}, PromptButton::No},
        {{PromptButton::Yes, PromptButton::No, PromptButton::Cancel}, PromptButton::Cancel},
    };
    for (const auto& c : cases) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            // Records that a box really was up, since a Message() that returned at once could
            // otherwise give the same answer.
            shown = QApplication::activeModalWidget() != nullptr;
            widgets.Withdraw();
        });
        EXPECT_EQ(widgets.Message("?", "?", PromptIcon::Question, c.Buttons), c.Answer);
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    widgets.Withdraw();
}

}  // namespace
}  // namespace velkor::test
