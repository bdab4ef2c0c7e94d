#pragma once
// Every change to the project goes through here: the confirmed project and
// branch pages, branches added, deleted and moved, the workbook import's
// replacement, and undo and redo. Each change is one undo step, and the
// modified mark follows the steps' clean state. A refused change leaves the
// project as it was, to the byte.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>

#include "project/BranchInput.h"
#include "project/ProjectDocument.h"
#include "session/ProjectSteps.h"

namespace velkor {

class TDeviceTextCodec;
class TValveDatabase;

using TEditRefusal = std::optional<TInputRefusal>;

class TProjectEditor : public QObject {
    Q_OBJECT
  public:
    // projectHeld: an operation reads or writes the project now; edits wait.
    TProjectEditor(TProjectDocument& document, const TDeviceTextCodec& codec,
                   std::function<bool()> projectHeld, QObject* parent = nullptr);
    ~TProjectEditor() override;

    const TProjectDocument& Document() const { return document_; }

    // The edits; each becomes one undo step, or is refused with why.
    TEditRefusal ConfirmProject(const QString& name);
    // Of a branch added and not yet confirmed, the step is the addition.
    TEditRefusal ConfirmBranch(int index, const TBranchInput& input, const TValveDatabase& valves,
                               const TUnits& units);
    TEditRefusal DeleteBranch(int index);
    // by: -1 up, +1 down.
    TEditRefusal MoveBranch(int index, int by);

    // A new empty branch after the given one (the first of an empty
    // project), shown until ConfirmBranch or CancelAddBranch; shownBefore:
    // the branch shown now, -1 for the project page, which undo returns to.
    TEditRefusal BeginAddBranch(int after, int shownBefore);
    // Takes the pending branch out again: the project as before, to the byte.
    void CancelAddBranch();
    bool AddPending() const { return pendingAdd_ != nullptr; }

    // The workbook import's project, as one step that can be undone even
    // though it locks the project.
    void ReplaceByImport(const TProject& project, const QString& workbookPath);
    // A project opened, read or new: the steps of the old one are gone.
    void Restart();
    // The project was saved, written to the instrument or exported.
    void Saved();

    // Undo and redo, when a step may be taken (not while an edit is pending
    // or the project is held; an edit step not on a locked project).
    bool CanUndo() const { return StepAvailable(false); }
    bool CanRedo() const { return StepAvailable(true); }
    // "Undo delete branch Riser A", translated; "Undo" without a step.
    QString UndoText() const;
    QString RedoText() const;
    void Undo();
    void Redo();
    bool Modified() const { return document_.Modified; }

  signals:
    // The project changed; branch: the branch to show, -1 for the project page.
    void Edited(int branch);
    // The modified mark, or which steps undo and redo would take, changed.
    void StepsChanged();

  private:
    TEditRefusal Refusal(const char* message) const;
    TEditRefusal Locked() const;
    TProjectSnapshot Snapshot(int shown) const;
    void Push(const TProjectSnapshot& before, int branchAfter, const char* what,
              const QString& name, bool replacesProject = false);
    const TProjectStep* Step(int index) const;
    bool StepAvailable(bool redo) const;
    void TakeStep(bool redo);
    void SyncModified();

    TProjectDocument& document_;
    const TDeviceTextCodec& codec_;
    std::function<bool()> projectHeld_;
    QUndoStack steps_;
    std::unique_ptr<TProjectSnapshot> pendingAdd_;
};

}  // namespace velkor
