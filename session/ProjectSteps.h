#pragma once
// The undo steps of the project: each keeps the bytes a change touched (the
// header and the span of the branch table that differs), so undo and redo
// give back the project byte for byte, the entries past the branch count too.

#include <QString>
#include <QUndoCommand>
#include <array>
#include <memory>
#include <vector>

#include "project/ProjectDocument.h"

namespace velkor {

// Under which name and where the document belongs; only a step that
// replaced the whole project (an import) changes it.
struct TDocumentIdentity {
    QString DocumentName;
    bool Untitled = true;
    bool DeviceBound = false;
    bool HasFile = false;

    static TDocumentIdentity Of(const TProjectDocument& document);
    void ApplyTo(TProjectDocument& document) const;
};

// The project and its identity as they were before a change.
struct TProjectSnapshot {
    std::unique_ptr<TProject> Project;
    TDocumentIdentity Identity;
    int CurrentBranch = 0;  // the branch shown; -1: the project page

    static TProjectSnapshot Of(const TProjectDocument& document);
};

class TProjectStep : public QUndoCommand {
  public:
    // what: the English step name, with "%s" for name; branchAfter: the
    // branch shown after the change, -1 for the project page. The change is
    // made already: the first redo (from QUndoStack::push) does nothing.
    TProjectStep(TProjectDocument& document, const TProjectSnapshot& before, int branchAfter,
                 const char* what, const QString& name, bool replacesProject);

    void undo() override;
    void redo() override;

    // The step's name in the current language ("delete branch Riser A").
    QString Caption() const;
    // An edit of the project, refused while it is locked; a replacement is not.
    bool ReplacesProject() const { return replaces_; }
    // The branch to show once the step was undone or redone; -1: the project page.
    int BranchAfterUndo() const { return branchBefore_; }
    int BranchAfterRedo() const { return branchAfter_; }

    // A save or export renamed the document: the states on this side of the step follow.
    void SetIdentityBefore(const TDocumentIdentity& identity) { identityBefore_ = identity; }
    void SetIdentityAfter(const TDocumentIdentity& identity) { identityAfter_ = identity; }

  private:
    using Header = std::array<std::uint8_t, ProjectHeaderSize>;

    void Apply(const Header& header, const std::vector<std::uint8_t>& span,
               const TDocumentIdentity& identity, int branch);

    TProjectDocument& document_;
    const char* what_;
    QString name_;
    bool replaces_;
    bool done_ = true;
    Header headerBefore_{}, headerAfter_{};
    std::size_t spanOffset_ = 0;  // in the project's bytes
    std::vector<std::uint8_t> spanBefore_, spanAfter_;
    TDocumentIdentity identityBefore_, identityAfter_;
    int branchBefore_ = 0, branchAfter_ = 0;
};

}  // namespace velkor
