// Undo and redo of the changes to the project: every confirmed page, branch
// added, deleted or moved, and the workbook import, as steps of one stack.
// The modified mark follows the stack's clean state.

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QUndoStack>

#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "mainwin/MainF.h"
#include "mainwin/ProjectSteps.h"

namespace velkor {

namespace {

const TProjectStep* Step(const QUndoStack& stack, int index) {
    return index >= 0 && index < stack.count()
               ? static_cast<const TProjectStep*>(stack.command(index))
               : nullptr;
}

}  // namespace

void TMainF::BuildUndo() {
    undo_ = new QUndoStack(this);
    connect(undo_, &QUndoStack::cleanChanged, this, [this] { SyncModified(); });
}

int TMainF::ShownBranch() const {
    return PageEdit->currentWidget() == TabBranch ? doc_.CurrentBranch : -1;
}

TProjectSnapshot TMainF::Snapshot() const {
    TProjectSnapshot snapshot = TProjectSnapshot::Of(doc_);
    snapshot.CurrentBranch = ShownBranch();
    return snapshot;
}

void TMainF::PushStep(const TProjectSnapshot& before, const char* what, const QString& name,
                      bool replacesProject) {
    undo_->push(new TProjectStep(doc_, before, ShownBranch(), what, name, replacesProject));
    SyncModified();
}

void TMainF::ForgetSteps() {
    undo_->clear();
    pendingAdd_.reset();
    SyncModified();
}

void TMainF::SyncModified() {
    doc_.Modified = !undo_->isClean();
    UpdateCommands();
}

// The project was saved, written to the instrument or exported: its name and
// place hold for every state reached from here without replacing the project.
void TMainF::FollowSaved() {
    const TDocumentIdentity identity = TDocumentIdentity::Of(doc_);
    const int index = undo_->index();
    for (int i = index - 1; i >= 0; --i)
        if (auto* step = const_cast<TProjectStep*>(Step(*undo_, i)); step->ReplacesProject()) {
            step->SetIdentityAfter(identity);
            break;
        }
    for (int i = index; i < undo_->count(); ++i)
        if (auto* step = const_cast<TProjectStep*>(Step(*undo_, i)); step->ReplacesProject()) {
            step->SetIdentityBefore(identity);
            break;
        }
    if (doc_.Modified)
        undo_->resetClean();
    else
        undo_->setClean();
    SyncModified();
}

// A step may be taken while no page holds edits and no operation runs; an
// edit step not on a locked project (undoing an import that locked it is fine).
bool TMainF::StepAvailable(bool redo) const {
    if (ProjectConfirmPending || BranchConfirmPending || SessionRunning()) return false;
    const TProjectStep* step = Step(*undo_, redo ? undo_->index() : undo_->index() - 1);
    return step && (step->ReplacesProject() || !IsLocked(doc_.Project()));
}

void TMainF::UpdateUndoCaptions() {
    const TProjectStep* undoStep = Step(*undo_, undo_->index() - 1);
    const TProjectStep* redoStep = Step(*undo_, undo_->index());
    const QString undoText =
        undoStep ? TranslateFormat("Undo %s", undoStep->Caption()) : Translate("Undo");
    const QString redoText =
        redoStep ? TranslateFormat("Redo %s", redoStep->Caption()) : Translate("Redo");
    if (WithoutMnemonic(mUndo->text()) != undoText || WithoutMnemonic(mRedo->text()) != redoText) {
        mUndo->setText(undoText);
        mRedo->setText(redoText);
        AssignMnemonics(mEdit);
    }
}

void TMainF::actUndoExecute() {
    if (!StepAvailable(false)) return;
    const TProjectStep* step = Step(*undo_, undo_->index() - 1);
    const int branch = step->BranchAfterUndo();
    undo_->undo();
    ShowStepResult(branch);
}

void TMainF::actRedoExecute() {
    if (!StepAvailable(true)) return;
    const TProjectStep* step = Step(*undo_, undo_->index());
    const int branch = step->BranchAfterRedo();
    undo_->redo();
    ShowStepResult(branch);
}

// The tree, the pages and the marks show the project as the step left it,
// with the branch it touched selected (or the project, for its own page).
void TMainF::ShowStepResult(int branch) {
    const int count = BranchCount(doc_.Project());
    if (branch >= count) branch = count - 1;
    doc_.CurrentBranch = std::max(branch, 0);
    RefreshTree();
    if (count > 0) ShowBranchPage(doc_.CurrentBranch);
    ShowProjectPage();
    if (branch >= 0) ShowBranchPage(branch);
    SelectTreeLine(branch);
    ShowSelectionText();  // not what the undone command said
    SyncModified();
}

}  // namespace velkor
