// Every control of the main window and its dialogs reads as its caption on the
// accessibility bus, in English and after a change of language.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/mainwin/MainFixture.h"
#include "tests/support/AccessibleNames.h"
#include "units/Selunit.h"

namespace velkor::test {
namespace {

class AccessibleTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        MakeBranches(1);
        SelectBranch(0);
    }
    void SwitchTo(int language) {
        dialogs.ChooseLanguage = [this, language] {
            languages.SetCurrentLanguage(language);
            return true;
        };
        win->actLanguageExecute();
    }
};

TEST_F(AccessibleTest, EveryControlIsNamedInEachLanguage) {
    for (const int language : {0, 2}) {  // English, German
        SwitchTo(language);
        EXPECT_EQ(UnnamedControls(win.get()), QStringList()) << language;
        EXPECT_EQ(AccessibleName(win->PrjTree), Translate("Project tree"));
        EXPECT_EQ(AccessibleName(win->diaBranchName), Translate("Branch name"));
        // The unit is part of the name where the caption shows it.
        EXPECT_EQ(AccessibleName(win->RequestedFlow.Edit), win->RequestedFlow.Caption->text());
        EXPECT_TRUE(AccessibleName(win->RequestedFlow.Edit).contains(units.FlowUnitName()));
        TFUnitSel units(win.get());
        EXPECT_EQ(UnnamedControls(&units), QStringList()) << language;
    }
}

// Tab walks the branch page top to bottom, as the fields stand.
TEST_F(AccessibleTest, TabOrderFollowsTheBranchPage) {
    const QList<QWidget*> expected{
        win->diaBranchName,          win->diaBranchManufacturer, win->diaBranchType,
        win->RequestedFlow.Edit,     win->InitialFlow.Edit,      win->FinalFlow.Edit,
        win->InitialPresetting.Edit, win->FinalPresetting.Edit,  win->InitialPressure.Edit,
        win->FinalPressure.Edit,     win->diaBrCancel,           win->diaBrOk};
    QList<QWidget*> chain;
    QWidget* w = win->diaBranchName;
    do {
        if (expected.contains(w)) chain << w;
        w = w->nextInFocusChain();
    } while (w != win->diaBranchName);
    EXPECT_EQ(chain, expected);
}

TEST_F(AccessibleTest, ReadOnlyFieldsAreExposedAsReadOnly) {
    QAccessibleInterface* date = QAccessible::queryAccessibleInterface(win->diaDate);
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->state().readOnly);
}

}  // namespace
}  // namespace velkor::test
