// The project transfers to and from the instrument.

#include <QFrame>
#include <QTreeWidget>

#include "MainF.h"
#include "ProjectTransfer.h"

namespace velkor {

namespace {

class TMainViews : public TProjectViews {
  public:
    explicit TMainViews(TMainF& window) : window_(window) {}
    void RefreshTree() override { window_.RefreshTree(); }
    void ShowBranchPage(int branch) override { window_.ShowBranchPage(branch); }
    void ShowProjectPage() override { window_.ShowProjectPage(); }
    void UpdateCommands() override { window_.UpdateCommands(); }

  private:
    TMainF& window_;
};

}  // namespace

void TMainF::actReadProjectExecute() {
    if (!AskToSave()) return;
    bool opened = false;
    RunDeviceCommand([this, &opened] {
        TMainViews views(*this);
        const ProjectTransferResult read = ReadProjectFromDevice(
            {ctx_.Session, ctx_.Config, ctx_.Codec, ctx_.Prompt, views}, doc_);
        if (!read.Transferred) return;
        // Page edits begun on the project that was replaced are dropped.
        ProjectConfirmPending = false;
        BranchConfirmPending = false;
        NewBranchPending = false;
        diaSaveChangesPrj->hide();
        diaSaveChangesBranch->hide();
        UpdateTreeLock();
        opened = true;
    });
    if (opened) FocusProjectNode();
}

void TMainF::actSaveProjectV780Execute() { SaveToDevice(); }

bool TMainF::SaveToDevice() {
    if (doc_.Untitled || !FinishPageEdits()) return false;
    bool saved = false;
    RunDeviceCommand([this, &saved] {
        TMainViews views(*this);
        saved =
            SaveProjectToDevice({ctx_.Session, ctx_.Config, ctx_.Codec, ctx_.Prompt, views}, doc_)
                .Transferred;
    });
    return saved;
}

}  // namespace velkor
