// The main window by keyboard: where Tab goes, and the Alt letters of the
// menus in every shipped language.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <map>

#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

class KeyboardTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    void SwitchTo(int language) {
        dialogs.ChooseLanguage = [this, language] {
            languages.SetCurrentLanguage(language);
            return true;
        };
        win->actLanguageExecute();
    }
    void ShowActive() {
        win->show();
        QApplication::setActiveWindow(win.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }
};

// The marked letter of a caption, lower-cased, or 0.
QChar Mnemonic(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Problems of one menu: a visible item without a letter (caption lines
// aside) or two visible items sharing one.
QStringList MnemonicSlips(const QString& menuName, const QList<QAction*>& actions) {
    QStringList slips;
    std::map<QChar, QString> seen;
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString text = action->text();
        if (text.trimmed().startsWith(u'-')) continue;
        const QChar letter = Mnemonic(text);
        if (letter.isNull())
            slips << menuName + ": no letter for " + text;
        else if (!seen.emplace(letter, text).second)
            slips << menuName + ": " + seen[letter] + " and " + text + " share " + letter;
    }
    return slips;
}

TEST_F(KeyboardTest, EveryVisibleMenuItemHasItsOwnLetterInEveryLanguage) {
    for (int language = 0; language < languages.LanguageCount(); ++language) {
        SwitchTo(language);
        QStringList slips = MnemonicSlips("menu bar", win->menuBar()->actions());
        for (QAction* bar : win->menuBar()->actions())
            slips << MnemonicSlips(bar->text(), bar->menu()->actions());
        slips << MnemonicSlips("tree", win->PrjTreePopup->actions());
        EXPECT_EQ(slips, QStringList()) << languages.LanguageName(language).toStdString();
    }
    SwitchTo(0);
    EXPECT_EQ(Mnemonic(win->mPrint->text()), u'p');
    EXPECT_FALSE(Mnemonic(win->mOpenRec->text()).isNull()) << win->mOpenRec->text().toStdString();
}

// Tab walks tree, page tabs, the page's fields, then the connection test,
// and round to the tree.
TEST_F(KeyboardTest, TabGoesFromTheTreeToThePagesAndOnlyThenToTestUsb) {
    ShowActive();
    win->PrjTree->setFocus();
    // The commissioning summary's read-only fields are read on the way.
    QList<QWidget*> expected{win->PageEdit->tabBar(), win->diaProjectName, win->diaDate,
                             win->diaBand, win->diaVerdict};
    for (QLineEdit* count : win->diaCounts) expected << count;
    expected << win->UsbTestButton << win->PrjTree;
    QList<QWidget*> walked;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    EXPECT_EQ(walked, expected);
}

// The keys the user guide names for Save as and Redo act, whatever the
// platform binds to the standard keys.
TEST_F(KeyboardTest, CtrlShiftSSavesAsAndCtrlYAndCtrlShiftZRedo) {
    ShowActive();
    QTest::keyClick(win.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].kind, ShownPrompt::Kind::SaveFile);

    MakeBranches(3);
    for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
        SelectBranch(1);
        win->actMoveBranchDownExecute();
        const QString moved = Lines(Root()).join('|');
        win->actUndoExecute();
        ASSERT_NE(Lines(Root()).join('|'), moved);
        QTest::keyClick(win.get(), redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(Lines(Root()).join('|'), moved);
    }
}

}  // namespace
}  // namespace velkor::test
