// Undo and redo of the changes to the project, which the session's editor
// keeps as steps; the window names them in the Edit menu and redraws the
// project after every change, whoever made it.

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "mainwin/MainF.h"

namespace velkor {

void TMainF::BuildUndo() {
    connect(&editor_, &TProjectEditor::StepsChanged, this, [this] { UpdateCommands(); });
    connect(&editor_, &TProjectEditor::Edited, this, &TMainF::ShowStepResult);
}

int TMainF::ShownBranch() const {
    return PageEdit->currentWidget() == TabBranch ? doc_.CurrentBranch : -1;
}

// A step may be taken while no page holds edits and no operation runs.
bool TMainF::StepAvailable(bool redo) const {
    if (ProjectConfirmPending || BranchConfirmPending || SessionRunning()) return false;
    return redo ? editor_.CanRedo() : editor_.CanUndo();
}

void TMainF::UpdateUndoCaptions() {
    const QString undoText = editor_.UndoText();
    const QString redoText = editor_.RedoText();
    if (WithoutMnemonic(mUndo->text()) != undoText || WithoutMnemonic(mRedo->text()) != redoText) {
        mUndo->setText(undoText);
        mRedo->setText(redoText);
        AssignMnemonics(mEdit);
    }
}

void TMainF::actUndoExecute() {
    if (StepAvailable(false)) editor_.Undo();
}

void TMainF::actRedoExecute() {
    if (StepAvailable(true)) editor_.Redo();
}

// The tree, the pages and the marks show the project as the change left it,
// with the branch it touched selected (or the project, for its own page).
void TMainF::ShowStepResult(int branch) {
    const int count = BranchCount(doc_.Project());
    RefreshTree();
    if (count > 0) ShowBranchPage(doc_.CurrentBranch);
    ShowProjectPage();
    if (branch >= 0 && branch < count) ShowBranchPage(branch);
    SelectTreeLine(branch < count ? branch : -1);
    ShowSelectionText();  // not what the undone command said
    UpdateCommands();
}

}  // namespace velkor
