// The device commands: they run on the session's worker thread while the
// window stays live, shows progress and offers Cancel (Esc presses it), and
// locks only what conflicts with the running operation. The workbook
// exchange and the commissioning report run the same way.

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "prompt/OperationBar.h"

namespace velkor {

void TMainF::ConnectDesk() {
    connect(desk_.get(), &TDeskSession::Status, this,
            [this](const QString& text, StatusKind) { SetStatus(text); });
    OperationBar->Follow(*desk_);
    // Esc presses Cancel while an operation runs (FollowBusy).
    cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelKey_->setEnabled(false);
    connect(cancelKey_, &QShortcut::activated, CancelButton, &QPushButton::click);
    connect(desk_.get(), &TDeskSession::BusyChanged, this, &TMainF::FollowBusy);
    // The status keeps the instrument's words; the cause behind them (a
    // damaged frame, silence, an unplugged cable) is one hover away.
    connect(desk_.get(), &TDeskSession::OperationEnded, this, [this](const TResult<>& end) {
        if (end.Failed()) StatusBar1->setToolTip(end.Failure().Detail);
    });
    connect(desk_.get(), &TDeskSession::ValvesReplaced, this, &TMainF::FillManufacturers);
    connect(desk_.get(), &TDeskSession::ProjectReplaced, this, &TMainF::FollowProjectReplaced);
    // A write changes the document's state only: the title and the commands.
    connect(desk_.get(), &TDeskSession::ProjectChanged, this, &TMainF::UpdateCommands);
}

void TMainF::FollowBusy(bool busy) {
    // Esc stops the operation then, not the edits of a page.
    cancelKey_->setEnabled(busy);
    for (QWidget* page : {TabPrj, TabBranch})
        for (QShortcut* key : page->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            if (key->key() == QKeySequence(Qt::Key_Escape)) key->setEnabled(!busy);
    if (busy) {
        UpdateCommands();
        return;
    }
    // A close question about the operation that ended has nothing left to ask.
    if (closeQuestion_) {
        closeWithdrawn_ = true;
        ctx_.Prompt.Withdraw();
    }
    // Give back what the lock took.
    UsbTestButton->setEnabled(true);
    UpdateTreeLock();
    UpdateCommands();
    // Set until the close: what the operation's end would ask (write again,
    // choose a record) is not asked of a window that closes.
    if (closeAfterSession_)
        QTimer::singleShot(0, this, [this] {
            closeAfterSession_ = false;
            close();
        });
}

// A project read or opened replaced the one shown: page edits begun on the
// old one are dropped, and the keyboard lands on the new project's line.
void TMainF::FollowProjectReplaced() {
    ProjectConfirmPending = false;
    BranchConfirmPending = false;
    NewBranchPending = false;
    diaSaveChangesPrj->hide();
    diaSaveChangesBranch->hide();
    RefreshTree();
    if (BranchCount(doc_.Project()) > 0) ShowBranchPage(0);
    ShowProjectPage();
    UpdateCommands();
    UpdateTreeLock();
    FocusProjectNode();
}

void TMainF::ApplyOperationLock() {
    ApplyPresence();
    if (!desk_->Busy()) return;
    // The menu items follow their rows' flags; the link is taken, and
    // nothing may edit the project being read or written.
    UsbTestButton->setEnabled(false);
    if (!desk_->ProjectHeld()) return;
    for (QWidget* field :
         {static_cast<QWidget*>(diaProjectName), static_cast<QWidget*>(diaBranchName),
          static_cast<QWidget*>(diaBranchManufacturer), static_cast<QWidget*>(diaBranchType),
          static_cast<QWidget*>(diaOk), static_cast<QWidget*>(diaCancel),
          static_cast<QWidget*>(diaBrOk), static_cast<QWidget*>(diaBrCancel)})
        field->setEnabled(false);
    for (const TValueRow* row : ValueRows()) row->Edit->setEnabled(false);
}

void TMainF::UsbTestButtonClick() { desk_->TestConnection(); }

void TMainF::actReadValvesExecute() { desk_->ReadValves(); }

void TMainF::actReadProjectExecute() {
    if (desk_->Busy()) return;
    AskToSaveThen([this] { desk_->ReadProject(); });
}

void TMainF::AskToSaveThen(const std::function<void()>& then) {
    resume_ = then;
    const bool go = AskToSave();
    // Taken by a write the question started, which goes on with it once written.
    resume_ = nullptr;
    if (go) then();
}

void TMainF::actSaveProjectV780Execute() { SaveToDevice(false); }

bool TMainF::SaveToDevice(bool forWaiting, bool askOverwrite) {
    if (doc_.Untitled || desk_->Busy() || !FinishPageEdits()) return false;
    std::function<void()> then = forWaiting ? std::exchange(resume_, nullptr) : nullptr;
    const bool started =
        desk_->WriteProject(askOverwrite, [this, forWaiting, then](const TResult<bool>& written) {
            if (written.Ok() && written.Value()) {
                if (then) then();
                return;
            }
            // A write for a waiting command ends it; the command's own write offers again.
            if (!forWaiting) OfferWriteAgain();
        });
    // The waiting command goes no further now.
    return started && !forWaiting;
}

// A stopped or failed write left the instrument with part of the project:
// say how much, and offer to write it again without asking to overwrite once more.
void TMainF::OfferWriteAgain() {
    if (!desk_->LastWrite().Incomplete() || closeWithdrawn_ || closeAfterSession_) return;
    const QString text =
        desk_->HeldBranchesText() + QStringLiteral(". ") + Translate("Write the project again?");
    if (ctx_.Prompt.AskYesNo(text, Translate("Saving project"))) SaveToDevice(false, false);
}

}  // namespace velkor
