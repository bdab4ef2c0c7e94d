/*
 * Applies edits to the project document and records them on an undo stack. The confirm, delete and
 * move edits run their checks first, then take a snapshot, change the project in place and hand
 * the snapshot to Push, which makes a step of the difference. An added branch waits instead: its
 * snapshot stays in pendingAdd_ until ConfirmBranch makes addition and input one step, or
 * CancelAddBranch copies it back. The modified mark is computed from the stack's clean state and
 * pendingAdd_, so SyncModified must run after either changes.
 */
#include "session/ProjectEditor.h"

#include "lang/Lang.h"

namespace velkor {

TProjectEditor::TProjectEditor(TProjectDocument& document, const TDeviceTextCodec& codec,
                               std::function<bool()> projectHeld, QObject* parent)
    : QObject(parent), document_(document), codec_(codec), projectHeld_(std::move(projectHeld)) {
    connect(&steps_, &QUndoStack::cleanChanged, this, [this] { SyncModified(); });
}

// The stack clears itself as it goes: nothing here may follow that.
TProjectEditor::~TProjectEditor() { steps_.disconnect(this); }

TEditRefusal TProjectEditor::Refusal(const char* message) const {
    return TInputRefusal{BranchInputPart::Name, RequestFlowField, Translate(message)};
}

// Why no edit may be made now, if one may not.
TEditRefusal TProjectEditor::Locked() const {
    if (projectHeld_ && projectHeld_())
        return Refusal("Wait until the running operation has ended");
    if (IsLocked(document_.Project()))
        return Refusal("The project is locked and cannot be changed");
    return std::nullopt;
}

// The document's CurrentBranch is kept at 0 or above here and cannot stand for the project page,
// so the caller passes what is shown.
TProjectSnapshot TProjectEditor::Snapshot(int shown) const {
    TProjectSnapshot snapshot = TProjectSnapshot::Of(document_);
    snapshot.CurrentBranch = shown;
    return snapshot;
}

void TProjectEditor::Push(const TProjectSnapshot& before, int branchAfter, const char* what,
                          const QString& name, bool replacesProject) {
    // The step compares before with the document as it stands, so the change must be complete by
    // now, stamp included. The stack owns the step and drops those that could still be redone.
    steps_.push(new TProjectStep(document_, before, branchAfter, what, name, replacesProject));
    SyncModified();
    emit Edited(branchAfter);
}

TEditRefusal TProjectEditor::ConfirmProject(const QString& name) {
    if (auto refused = Locked()) return refused;
    if (auto refused = CheckProjectName(name)) return refused;
    const TProjectSnapshot before = Snapshot(-1);
    TProject& project = document_.Project();
    SetProjectName(project, codec_, name);
    StampLastChange(project);
    document_.Changed();
    Push(before, -1, "confirm project %s", ProjectName(project, codec_));
    return std::nullopt;
}

TEditRefusal TProjectEditor::ConfirmBranch(int index, const TBranchInput& input,
                                           const TValveDatabase& valves, const TUnits& units) {
    if (auto refused = Locked()) return refused;
    TProject& project = document_.Project();
    if (index < 0 || index >= BranchCount(project)) return Refusal("No such branch");
    // All input is checked before the project or pendingAdd_ is touched, so a refused page can be
    // corrected and confirmed again with the addition still pending.
    const TBranchReading reading = ReadBranchInput(input, project.Branches[index], valves, units);
    if (const auto* refused = std::get_if<TInputRefusal>(&reading)) return *refused;
    const auto& entry = std::get<TBranchEntry>(reading);
    // A new branch is one step from before it was added.
    const std::unique_ptr<TProjectSnapshot> added = std::move(pendingAdd_);
    // Moving from *added empties the snapshot but leaves the pointer set, so it still selects the
    // caption below.
    const TProjectSnapshot before = added ? std::move(*added) : Snapshot(index);
    TBranch& branch = project.Branches[index];
    SetBranchName(branch, codec_, entry.Name);
    branch.Valve_Index = entry.Valve;
    for (std::size_t i = 0; i < BranchFieldCount; ++i)
        SetBranchValue(branch, BranchFields[i], entry.Values[i]);
    StampLastChange(project);
    document_.Changed();
    document_.CurrentBranch = index;
    Push(before, index, added ? "add branch %s" : "confirm branch %s", BranchName(branch, codec_));
    return std::nullopt;
}

TEditRefusal TProjectEditor::DeleteBranch(int index) {
    if (auto refused = Locked()) return refused;
    TProject& project = document_.Project();
    if (index < 0 || index >= BranchCount(project)) return Refusal("No such branch");
    const TProjectSnapshot before = Snapshot(index);  // undo shows the branch back
    const QString name = BranchName(project.Branches[index], codec_);
    RemoveBranch(project, index);
    document_.Changed();
    StampLastChange(project);
    const int count = BranchCount(project);
    // Shows the branch that took the deleted one's place, or the new last one: deleting index 4 of
    // 5 leaves 4 and shows 3.
    document_.CurrentBranch = count > 0 ? std::min(index, count - 1) : 0;
    Push(before, count > 0 ? document_.CurrentBranch : -1, "delete branch %s", name);
    return std::nullopt;
}

TEditRefusal TProjectEditor::MoveBranch(int index, int by) {
    if (auto refused = Locked()) return refused;
    TProject& project = document_.Project();
    const int to = index + by;
    if (index < 0 || index >= BranchCount(project) || to < 0 || to >= BranchCount(project) ||
        (by != -1 && by != 1))
        return Refusal("Cannot move branch");
    const TProjectSnapshot before = Snapshot(index);
    SwapBranches(project, index, to);
    document_.Changed();
    StampLastChange(project);
    document_.CurrentBranch = to;
    // After the swap the moved branch is found at to, so its name is read there.
    Push(before, to, by < 0 ? "move branch %s up" : "move branch %s down",
         BranchName(project.Branches[to], codec_));
    return std::nullopt;
}

TEditRefusal TProjectEditor::BeginAddBranch(int after, int shownBefore) {
    if (auto refused = Locked()) return refused;
    if (pendingAdd_) return Refusal("Confirm changes ?");
    TProject& project = document_.Project();
    if (BranchCount(project) >= MaxBranches)
        return Refusal("Cannot add branch (maximum 1500 branches)");
    // Must be taken before InsertBranch. While it is set, another addition is refused and undo and
    // redo are blocked.
    pendingAdd_ = std::make_unique<TProjectSnapshot>(Snapshot(shownBefore));
    document_.CurrentBranch = InsertBranch(project, after);
    InitBranch(project, document_.CurrentBranch);
    document_.Changed();
    SyncModified();
    emit Edited(document_.CurrentBranch);
    return std::nullopt;
}

void TProjectEditor::CancelAddBranch() {
    if (!pendingAdd_) return;
    // The project as it was before Add, to the byte, and its modified mark.
    document_.Project() = *pendingAdd_->Project;
    // After the copy, since the snapshot owns those bytes, and before SyncModified, which would
    // still count the addition as a change.
    pendingAdd_.reset();
    document_.CurrentBranch = 0;
    SyncModified();
    emit Edited(-1);
}

void TProjectEditor::ReplaceByImport(const TProject& project, const QString& workbookPath) {
    pendingAdd_.reset();
    // Must precede ImportedFromWorkbook to hold the old identity; the step's constructor reads the
    // new one from the document.
    const TProjectSnapshot before = Snapshot(-1);
    document_.Project() = project;
    document_.ImportedFromWorkbook(workbookPath);
    Push(before, -1, "import workbook", QString(), true);
}

void TProjectEditor::Restart() {
    steps_.clear();
    pendingAdd_.reset();
    // Clearing a stack that is already clean sends no cleanChanged, so the mark is updated here in
    // any case.
    SyncModified();
}

// The project's name and place hold for every state reached from here
// without replacing the project.
void TProjectEditor::Saved() {
    const TDocumentIdentity identity = TDocumentIdentity::Of(document_);
    const int index = steps_.index();
    // The nearest replacement already done gets the identity as its after side. With edit, import,
    // edit done the index is 3 and the search stops at step 1, so undoing and redoing that import
    // brings the saved name back.
    for (int i = index - 1; i >= 0; --i)
        if (auto* step = const_cast<TProjectStep*>(Step(i)); step->ReplacesProject()) {
            step->SetIdentityAfter(identity);
            break;
        }
    // Among the undone steps, the nearest replacement gets it as its before side, for when it is
    // redone and undone again.
    for (int i = index; i < steps_.count(); ++i)
        if (auto* step = const_cast<TProjectStep*>(Step(i)); step->ReplacesProject()) {
            step->SetIdentityBefore(identity);
            break;
        }
    // Modified is read here as the caller left it, before SyncModified overwrites it. If still
    // set, no state on the stack counts as clean; otherwise the present index does.
    if (document_.Modified)
        steps_.resetClean();
    else
        steps_.setClean();
    SyncModified();
}

const TProjectStep* TProjectEditor::Step(int index) const {
    return index >= 0 && index < steps_.count()
               ? static_cast<const TProjectStep*>(steps_.command(index))
               : nullptr;
}

bool TProjectEditor::StepAvailable(bool redo) const {
    if (pendingAdd_ || (projectHeld_ && projectHeld_())) return false;
    // The index counts the steps done: at 2 of 3, undo takes step 1 and redo step 2. Past either
    // end Step gives null.
    const TProjectStep* step = Step(redo ? steps_.index() : steps_.index() - 1);
    return step && (step->ReplacesProject() || !IsLocked(document_.Project()));
}

QString TProjectEditor::UndoText() const {
    const TProjectStep* step = Step(steps_.index() - 1);
    return step ? TranslateFormat("Undo %s", step->Caption()) : Translate("Undo");
}

QString TProjectEditor::RedoText() const {
    const TProjectStep* step = Step(steps_.index());
    return step ? TranslateFormat("Redo %s", step->Caption()) : Translate("Redo");
}

void TProjectEditor::Undo() { TakeStep(false); }

void TProjectEditor::Redo() { TakeStep(true); }

void TProjectEditor::TakeStep(bool redo) {
    if (!StepAvailable(redo)) return;
    const TProjectStep* step = Step(redo ? steps_.index() : steps_.index() - 1);
    const int branch = redo ? step->BranchAfterRedo() : step->BranchAfterUndo();
    redo ? steps_.redo() : steps_.undo();
    SyncModified();
    const int count = BranchCount(document_.Project());
    // A branch past the end becomes the last one. -1, or a project without branches, gives -1 for
    // the project page, while CurrentBranch stays at 0.
    const int shown = std::min(branch, count - 1);
    document_.CurrentBranch = std::max(shown, 0);
    emit Edited(shown);
}

void TProjectEditor::SyncModified() {
    // A pending addition has changed the project without a step yet.
    document_.Modified = !steps_.isClean() || pendingAdd_;
    // Sent on every call, changed or not; a push onto a clean stack sends it twice, once through
    // cleanChanged.
    emit StepsChanged();
}

}  // namespace velkor
