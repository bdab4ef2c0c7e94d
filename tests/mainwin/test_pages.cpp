// The project tree, selection, the pages and their confirm panels.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

// Drives the project tree and the project and branch pages of the main window. Each test fills the
// project through fixture helpers, selects tree lines or types into page fields, and then mostly
// calls the window's own OK, Cancel and command handlers directly. Results are read back from the
// stored branch data, the tree lines, the status text and the prompts that were recorded. A first
// edit raises the confirm panel of its page; OK stores and lowers it, a refused OK leaves it up,
// and Cancel drops the edit.
class PagesTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    // A reference into the project itself, so a write through it skips the window: the tree and
    // the page don't show it until they are refreshed. i must be the index of an existing branch.
    TBranch& Branch(int i) { return Project().Branches[i]; }
    // The branch page of branch i with a first edit typed, confirm panel up.
    void EditBranch(int i) {
        SelectBranch(i);
        // The name typed is the one already stored, so the panel comes up while the data stay
        // equal, and a test can then change just the field it is about.
        Type(win->diaBranchName, BranchName(Branch(i), codec));
    }
};

TEST_F(PagesTest, TreeLinesOfABranch) {
    AddBranchEntry("Riser 1", 0);   // Alpha A-Preset, has a presetting
    Branch(0).Request_Flow = 6000;  // l/h = 0.1 m3/min
    Branch(0).Initial_Presetting = 2.5;
    AddBranchEntry("Riser 2", 1);  // A-Plain, no presetting
    SetProjectName(Project(), codec, "Tower");
    // The values above went straight into the project data, so the tree is rebuilt by hand before
    // its lines are read.
    win->RefreshTree();

    EXPECT_EQ(Root()->text(0), "Project");
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Root()->child(0)->text(0), "Project name: Tower");
    EXPECT_EQ(BranchNode(0)->text(0), "Branch: Riser 1");
    EXPECT_FALSE(BranchNode(0)->isExpanded());
    // A flow without a value keeps its caption and shows nothing after the colon. Flows drop
    // trailing zeros (0.1) while presettings have two decimals (2.5 reads 2.50).
    EXPECT_EQ(
        Lines(BranchNode(0)),
        (QStringList{"Manufacturer: Alpha", "Valve type: A-Preset", "Requested flow[m3/min]: 0.1",
                     "Initial flow[m3/min]: ", "Final flow[m3/min]: ", "Initial presetting: 2.50",
                     "Final presetting: "}));
    // A valve without presetting loses both presetting lines: 7 - 2 = 5.
    EXPECT_EQ(Lines(BranchNode(1)).size(), 5);
}

TEST_F(PagesTest, ValveBeyondTheDatabaseGivesEmptyNamesAndNoType) {
    // Index 900 lies past the end of the valve database, so no names can be looked up for it.
    AddBranchEntry("Foreign", 900);
    win->RefreshTree();
    EXPECT_EQ(Lines(BranchNode(0)).mid(0, 2), (QStringList{"Manufacturer: ", "Valve type: "}));
    SelectBranch(0);
    // -1 is a combo box with nothing chosen; OK then asks for a type instead of falling back to
    // the first one.
    EXPECT_EQ(win->diaBranchType->currentIndex(), -1);
    Type(win->diaBranchName, "Foreign 2");
    prompt.Clear();
    win->diaBrOkClick();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Select type"});
    // The refused OK must leave the unknown index as it was, so that a branch with a foreign valve
    // isn't changed by an attempted edit.
    EXPECT_EQ(Branch(0).Valve_Index, 900);
}

TEST_F(PagesTest, SelectionPicksTheBranchOfAnyOfItsLines) {
    MakeBranches(3);
    SelectBranch(1);
    EXPECT_EQ(win->StatusText(), "1 / 3");
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabBranch);
    EXPECT_EQ(win->diaBranchName->text(), "B2");

    Select(Root());
    EXPECT_EQ(win->StatusText(), "0 / 3");
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);

    // A line inside a branch counts as its branch: the third branch's second line gives index 2.
    Select(BranchNode(2)->child(1));  // "Valve type" line
    EXPECT_EQ(win->Document().CurrentBranch, 2);
    EXPECT_EQ(win->diaBranchName->text(), "B3");

    Select(Root()->child(0));  // "Project name" line
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    // Back to 0 from 2. The index alone therefore doesn't tell a selected first branch from a
    // selected project line; the page shown does.
    EXPECT_EQ(win->Document().CurrentBranch, 0);
}

TEST_F(PagesTest, ProjectNameIsCutTo16Characters) {
    Type(win->diaProjectName, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_TRUE(win->ProjectConfirmPending);
    // While the edit is pending, the tree and the New command are locked, so the project can't be
    // left or replaced under it. OK has to release both.
    EXPECT_FALSE(win->PrjTree->isEnabled());
    EXPECT_FALSE(win->mNewPrj->isEnabled());
    win->diaOkClick();
    EXPECT_EQ(win->diaProjectName->text(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Root()->child(0)->text(0), "Project name: ABCDEFGHIJKLMNOP");
    EXPECT_FALSE(win->diaDate->text().isEmpty());
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(win->PrjTree->isEnabled());
    EXPECT_TRUE(win->mNewPrj->isEnabled());
}

// Names hold 16 characters; typed characters the instrument cannot store are
// named in the status bar.
TEST_F(PagesTest, NameFieldsSayWhatTheInstrumentCannotStore) {
    MakeBranches(1);
    EXPECT_EQ(win->diaProjectName->maxLength(), 16);
    EXPECT_EQ(win->diaBranchName->maxLength(), 16);
    Type(win->diaProjectName, QString::fromUtf8("Snow\u2603man\u2603"));
    // The character was typed twice but must be named once: a list of both would end in two of
    // them after the colon and fail here.
    EXPECT_TRUE(win->StatusText().endsWith(QString::fromUtf8(": \u2603")))
        << win->StatusText().toStdString();
    Type(win->diaProjectName, "Plain");
    EXPECT_EQ(win->StatusText(), "");
    // The panel is taken down first because the tree is locked while a project edit is pending.
    win->diaCancelClick();
    SelectBranch(0);
    Type(win->diaBranchName, QString::fromUtf8("Ri\u2603ser"));
    EXPECT_TRUE(win->StatusText().contains(QString::fromUtf8("\u2603")));
}

TEST_F(PagesTest, EmptyProjectNameIsRefusedAndThePanelStays) {
    // A letter goes in first so that emptying the field is a change of text even if the name began
    // empty.
    Type(win->diaProjectName, "x");
    Type(win->diaProjectName, "");
    win->diaOkClick();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Please fill name"});
    EXPECT_EQ(prompt.Shown()[0].title, "Error");
    EXPECT_TRUE(win->ProjectConfirmPending);
    win->diaCancelClick();
    EXPECT_FALSE(win->ProjectConfirmPending);
    // Neither the refused OK nor the Cancel stored anything, so the document doesn't count as
    // changed.
    EXPECT_FALSE(win->Document().Modified);
}

// The checks run in a fixed order; a refused confirm stores nothing at all,
// and a text that is no number is refused with the field named.
TEST_F(PagesTest, BranchChecksRunInOrderAndStoreAllOrNothing) {
    struct Case {
        const char* field;
        QString text;
        QString message;  // empty: accepted
    };
    // Each row spoils one field and leaves the others valid, so the prompt shown can come from
    // that field's check alone. Pressures run from -200 to 2000 kPa, so 5000 is too high and -300
    // too low; 333334 m3/min times 60000 is about 2e10 l/h.
    const QList<Case> cases{
        {"name", "", "Please fill name"},
        {"initialPressure", "5000", "Please fill valid pressure"},
        {"finalPressure", "-300", "Please fill valid pressure"},
        {"requested", "333334", "Please fill valid flow"},  // > 10000000 l/h
        {"final", "abc-1", "Final flow is not a number"},
        {"final", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        prompt.Clear();
        // A new window and project for each case, so values stored or a panel left up by one case
        // don't reach the next.
        MakeWindow();
        Start();
        MakeBranches(1);
        EditBranch(0);
        const QString oldName = BranchName(Branch(0), codec);
        Type(win->diaBranchName, "Named");
        // Valid entries go in before the spoiled one. If OK stored fields as it checked them,
        // these would be in the branch after a later field was refused.
        Type(win->InitialPressure.Edit, "12.5");  // kPa
        Type(win->RequestedFlow.Edit, "2");       // m3/min
        // A field name not listed here falls through to the final flow, so a case for another
        // field needs its own line in this chain.
        QLineEdit* field = std::string(c.field) == "name"              ? win->diaBranchName
                           : std::string(c.field) == "initialPressure" ? win->InitialPressure.Edit
                           : std::string(c.field) == "finalPressure"   ? win->FinalPressure.Edit
                           : std::string(c.field) == "requested"       ? win->RequestedFlow.Edit
                                                                       : win->FinalFlow.Edit;
        Type(field, c.text);
        win->diaBrOkClick();
        const bool passed = c.message.isEmpty();
        EXPECT_EQ(prompt.ShownTexts(), passed ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(BranchName(Branch(0), codec), passed ? QString("Named") : oldName);
        // Both values start out as NoValue, so finding anything else means OK stored them, which
        // may happen in the accepted case only.
        EXPECT_EQ(BranchValue(Branch(0), InitialPressureField) != NoValue, passed);
        EXPECT_EQ(BranchValue(Branch(0), RequestFlowField) != NoValue, passed);
        EXPECT_EQ(win->BranchConfirmPending, !passed);
    }
}

// A confirm stores the fields the user changed; the others keep their exact
// values even where the unit shows them rounded.
TEST_F(PagesTest, UntouchedValuesKeepTheirExactValue) {
    MakeBranches(1);
    // Reading the shown text back would shift the value: 211 / 60000 = 0.0035167 shows as 0.00352,
    // and 0.00352 * 60000 = 211.2. Only skipping the untouched field keeps 211.
    SetBranchValue(Branch(0), RequestFlowField, 211.0);  // l/h: 0.00352 m3/min, 3 digits
    SetBranchValue(Branch(0), FinalFlowField, 4.25);
    EditBranch(0);
    EXPECT_EQ(win->RequestedFlow.Edit->text(), "0.00352");
    Type(win->InitialFlow.Edit, "1");  // m3/min
    win->diaBrOkClick();
    EXPECT_TRUE(prompt.ShownTexts().isEmpty());
    EXPECT_EQ(BranchValue(Branch(0), RequestFlowField), 211.0);
    EXPECT_EQ(BranchValue(Branch(0), FinalFlowField), 4.25);
    // 1 m3/min is 1000 l times 60 minutes = 60000 l/h; the tolerance allows for rounding in the
    // conversion.
    EXPECT_NEAR(BranchValue(Branch(0), InitialFlowField), 60000.0, 0.01);
}

// Enter confirms and Esc cancels from a value field, not only from the name.
TEST_F(PagesTest, EnterAndEscapeActFromAFlowField) {
    MakeBranches(1);
    // The window is shown and made active so that the field can really take the keyboard focus.
    win->show();
    QApplication::setActiveWindow(win.get());
    const double before = BranchValue(Branch(0), InitialFlowField);
    // Escape has to come first: it expects the starting value, which Return then overwrites with
    // 60000.
    for (const auto& [key, stored] :
         {std::pair{Qt::Key_Escape, before}, {Qt::Key_Return, 60000.0}}) {
        EditBranch(0);
        Type(win->InitialFlow.Edit, "1");  // m3/min
        win->InitialFlow.Edit->setFocus();
        QTest::keyClick(win->InitialFlow.Edit, key);
        EXPECT_FALSE(win->BranchConfirmPending) << key;
        EXPECT_NEAR(BranchValue(Branch(0), InitialFlowField), stored, 0.01) << key;
    }
}

// A confirm rebuilds the tree; the branches the user opened stay open and the
// selected line stays selected, also when the branch moves.
TEST_F(PagesTest, TreeKeepsOpenBranchesAndSelectionAcrossAConfirm) {
    MakeBranches(3);
    BranchNode(0)->setExpanded(true);
    // A line within the branch is selected, not the branch node, so both the branch and the line
    // number must survive the rebuild.
    Select(BranchNode(1)->child(2));
    Type(win->diaBranchName, "Renamed");
    win->diaBrOkClick();
    EXPECT_TRUE(BranchNode(0)->isExpanded());
    EXPECT_FALSE(BranchNode(2)->isExpanded());
    ASSERT_EQ(win->PrjTree->selectedItems().size(), 1);
    // Nodes are looked up again after the confirm, because the rebuild replaces the tree's items
    // and a pointer kept from before would no longer be valid.
    EXPECT_EQ(win->PrjTree->selectedItems()[0], BranchNode(1)->child(2));

    win->actMoveBranchDownExecute();
    ASSERT_EQ(win->PrjTree->selectedItems().size(), 1);
    // The branch went from 1 to 2, and the selection follows it with the same line, 2, instead of
    // staying at the old position.
    EXPECT_EQ(win->PrjTree->selectedItems()[0], BranchNode(2)->child(2));
}

TEST_F(PagesTest, PresettingMustLieInTheValveRange) {
    struct Case {
        QString text;
        bool accepted;
        double stored;
    };
    // Both ends of the range are accepted, 0 and 6, and values just outside are refused. An empty
    // text is accepted too, but is stored as NoPresetting, not as 0. The stored number of a
    // refused case is not read.
    for (const Case& c : {Case{"6.5", false, 0}, Case{"6", true, 6.0}, Case{"0", true, 0.0},
                          Case{"-0.1", false, 0}, Case{"", true, NoPresetting}}) {
        SCOPED_TRACE(c.text.toStdString());
        prompt.Clear();
        MakeWindow();
        Start();
        MakeBranches(1);  // valve 0: A-Preset, 0 .. 6
        EditBranch(0);
        Type(win->InitialPresetting.Edit, c.text);
        // The final presetting is valid in every case, so the initial one alone decides the
        // outcome.
        Type(win->FinalPresetting.Edit, "3");
        win->diaBrOkClick();
        EXPECT_EQ(prompt.ShownTexts().isEmpty(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(double(Branch(0).Initial_Presetting), c.stored);
            EXPECT_EQ(double(Branch(0).Final_Presetting), 3.0);
        }
    }
}

TEST_F(PagesTest, PresettingHintsFollowTheValve) {
    MakeBranches(2);  // valve 0 with, valve 1 without presetting
    SelectBranch(0);
    EXPECT_EQ(win->InitialPresetting.Hint->text(), "( 0.00 to 6.00 )");
    // isHidden tells whether the field itself was hidden, whereas isVisible would also be false
    // when the window is not on screen.
    EXPECT_FALSE(win->InitialPresetting.Edit->isHidden());
    // The upper end is the limit of 10000000 l/h in the shown unit: 10000000 / 60000 = 166.67,
    // shown as 166.7.
    EXPECT_EQ(win->RequestedFlow.Hint->text(), "( 0.0 to 166.7 )");
    EXPECT_EQ(win->InitialPressure.Hint->text(), "( -200.0 to 2000.0 )");
    // The pressure fields are hidden here, yet their hints are filled, and OK checks their values
    // all the same, as the branch checks test relies on.
    EXPECT_TRUE(win->InitialPressure.Edit->isHidden());
    SelectBranch(1);
    EXPECT_TRUE(win->InitialPresetting.Edit->isHidden());
    EXPECT_TRUE(win->FinalPresetting.Hint->isHidden());
}

// Another window (the records window) may change the units: the main window
// follows the announcement, tree and open page alike.
TEST_F(PagesTest, UnitsChangedElsewhereAreFollowed) {
    MakeBranches(1);
    EditBranch(0);
    // Writing the setting alone doesn't tell the window; the signal after it does. The edit is
    // still pending, so the tree and page must follow even with the confirm panel up.
    units.FlowUnit = 0;
    emit events.UnitsChanged();
    const QString unit = FlowUnitName(0);
    EXPECT_TRUE(BranchNode(0)->child(2)->text(0).startsWith("Requested flow[" + unit + "]"));
    EXPECT_EQ(win->RequestedFlow.Caption->text(), "Requested flow [" + unit + "]");
}

TEST_F(PagesTest, EmptyRequestedFlowStoresNoValue) {
    MakeBranches(1);
    // A value is put in first (3000 l/h = 0.05 m3/min), so the test shows that emptying the field
    // removes it.
    Branch(0).Request_Flow = 3000;
    EditBranch(0);
    Type(win->RequestedFlow.Edit, "");
    win->diaBrOkClick();
    EXPECT_EQ(double(Branch(0).Request_Flow), NoValue);
    EXPECT_EQ(BranchNode(0)->child(2)->text(0), "Requested flow[m3/min]: ");
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabBranch);
    EXPECT_TRUE(win->Document().Modified);
}

TEST_F(PagesTest, ValveWithoutPresettingStoresZeroInBoth) {
    MakeBranches(1);
    EditBranch(0);
    ChooseValve(0, 1);  // A-Plain
    EXPECT_TRUE(win->InitialPresetting.Edit->isHidden());
    win->diaBrOkClick();
    EXPECT_TRUE(prompt.ShownTexts().isEmpty());
    EXPECT_EQ(Branch(0).Valve_Index, 1);
    // Zero, not NoPresetting: an empty field of a valve with presetting means no value yet, while
    // this valve has none to set.
    EXPECT_EQ(double(Branch(0).Initial_Presetting), 0.0);
    EXPECT_EQ(double(Branch(0).Final_Presetting), 0.0);
}

TEST_F(PagesTest, ChangingTheManufacturerAsksForTheType) {
    MakeBranches(1);
    EditBranch(0);
    win->diaBranchManufacturer->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, so after setting the index in code
    // the signal is sent by hand.
    emit win->diaBranchManufacturer->activated(1);
    EXPECT_EQ(win->diaBranchType->count(), 3);
    win->diaBrOkClick();
    // The new manufacturer's types are listed but none is chosen, so OK can't pair it with the old
    // type.
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Select type"});
    ChooseValve(1, 2);
    win->diaBrOkClick();
    // The index counts through the whole database: the first manufacturer has valves 0 and 1, so
    // type 2 of the next is 2 + 2 = 4.
    EXPECT_EQ(Branch(0).Valve_Index, 4);
}

TEST_F(PagesTest, CancelRemovesANewBranchAndRestoresAnExistingOne) {
    MakeBranches(2);
    Select(Root());
    win->actAddBranchExecute();
    EXPECT_EQ(BranchCount(Project()), 3);
    // With the project line selected the current index is 0, so the new branch goes in at 1 and
    // pushes B2 to 2 until Cancel takes it out again.
    EXPECT_EQ(win->Document().CurrentBranch, 1);
    win->diaBrCancelClick();
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_EQ(BranchName(Branch(1), codec), "B2");
    // Cancelling the new branch returns to the page it was added from.
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    EXPECT_FALSE(win->BranchConfirmPending);

    EditBranch(1);
    Type(win->diaBranchName, "Changed");
    win->diaBrCancelClick();
    EXPECT_EQ(win->diaBranchName->text(), "B2");
    EXPECT_EQ(BranchName(Branch(1), codec), "B2");
}

TEST_F(PagesTest, ConfirmingANewBranchKeepsIt) {
    MakeBranches(5);
    SelectBranch(2);
    win->actAddBranchExecute();
    // The new branch goes in right after the selected one, at 2 + 1 = 3, and the old branches 3
    // and 4 move up to 4 and 5.
    EXPECT_EQ(win->Document().CurrentBranch, 3);
    Type(win->diaBranchName, "Inserted");
    ChooseValve(1, 0);
    win->diaBrOkClick();
    EXPECT_EQ(BranchCount(Project()), 6);
    EXPECT_EQ(BranchName(Branch(3), codec), "Inserted");
    EXPECT_FALSE(win->NewBranchPending);
}

TEST_F(PagesTest, TabClickOnTheProjectPageOffersANewBranch) {
    MakeBranches(1);
    Select(Root());
    // The answer is scripted before the click, because the question is asked and answered inside
    // the call.
    prompt.Script(PromptButton::No);
    // The result says that the click was dealt with, not that a branch was added: it is true here
    // although the answer is No.
    EXPECT_TRUE(win->CmBranchActivate(Qt::LeftButton, BranchTab()));
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Add new branch?"});
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
    EXPECT_EQ(BranchCount(Project()), 1);

    prompt.Script(PromptButton::Yes);
    EXPECT_TRUE(win->CmBranchActivate(Qt::LeftButton, BranchTab()));
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_TRUE(win->NewBranchPending);

    // Anywhere in the tab strip, the project tab included, it asks too.
    win->diaBrCancelClick();
    prompt.Clear();
    // One tab width to the left of the branch tab lands on the project tab.
    const int tabWidth = win->PageEdit->tabBar()->tabRect(1).width();
    prompt.Script(PromptButton::No);
    EXPECT_TRUE(win->CmBranchActivate(Qt::LeftButton, BranchTab() - QPoint(tabWidth, 0)));
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Add new branch?"});

    // Below the tabs, with the right button, or with project changes pending
    // the question is not asked.
    prompt.Clear();
    // 30 pixels down is below the tab strip, so the click is not taken and the result is false.
    EXPECT_FALSE(win->CmBranchActivate(Qt::LeftButton, BranchTab() + QPoint(0, 30)));
    EXPECT_FALSE(win->CmBranchActivate(Qt::RightButton, BranchTab()));
    Type(win->diaProjectName, "x");
    // With a project edit pending the click is still taken, hence true, but it neither asks nor
    // adds a branch.
    EXPECT_TRUE(win->CmBranchActivate(Qt::LeftButton, BranchTab()));
    EXPECT_TRUE(prompt.Shown().isEmpty());
}

// The same through a real mouse press on the tab bar.
TEST_F(PagesTest, MousePressOnTheBranchTabAsks) {
    QTabBar* tabs = win->PageEdit->tabBar();
    const QPointF at = tabs->tabRect(1).center();
    // The event carries the position both in the tab bar and on the screen, as a real press would.
    // Sending it is synchronous, so the prompt can be checked right after.
    QMouseEvent press(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    prompt.Script(PromptButton::No);
    QCoreApplication::sendEvent(tabs, &press);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Add new branch?"});
    // After No the press must not switch the page either, as a press on a tab normally could.
    EXPECT_EQ(win->PageEdit->currentWidget(), win->TabPrj);
}

}  // namespace
}  // namespace velkor::test
