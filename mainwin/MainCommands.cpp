// The project and branch commands, their enabling and the save question.

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include "fileio/FileError.h"
#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"
#include "units/Units.h"

namespace velkor {

namespace {

QString ProjectFilter() { return FileFilter("Project files", QStringLiteral("*.proj")); }

}  // namespace

// Replaces characters one for one, so "Riser 2/3" becomes "Riser 2_3"; left in, the slash would
// read as a folder.
QString SafeFileName(QString name) {
    for (QChar& c : name)
        if (QStringView(u"<>:\"/\\|?*").contains(c) || c.unicode() < 0x20) c = u'_';
    return name;
}

// Once the project has a file, DocumentName is its path and must keep its slashes; before that it
// is only a name and is made fit for a file.
QString SuggestedFileName(const TProjectDocument& document) {
    return document.HasFile ? document.DocumentName : SafeFileName(document.DocumentName);
}

void TMainF::UpdateCommands() {
    UpdateMenuItems();
    const bool locked = IsLocked(doc_.Project());
    // The casts give the list a single element type, which a braced list in a loop needs.
    for (QWidget* field :
         {static_cast<QWidget*>(diaProjectName), static_cast<QWidget*>(diaBranchName),
          static_cast<QWidget*>(diaBranchManufacturer), static_cast<QWidget*>(diaBranchType)})
        field->setEnabled(!locked);
    for (const TValueRow* row : ValueRows()) row->Edit->setEnabled(!locked);
    // These stay enabled even when the project is locked.
    for (QPushButton* button : {diaOk, diaCancel, diaBrOk, diaBrCancel}) button->setEnabled(true);

    UpdateUndoCaptions();
    setWindowTitle(doc_.WindowTitle(Translate("New project")));
    // Called after the enabling above, which would otherwise undo whatever it sets on the same
    // fields.
    ApplyOperationLock();
}

// The save question of a modified project, asked before anything replaces it
// or the program ends. True when the command may go on: the project was saved
// or the user chose not to; false when the user cancelled, the Save as dialog
// was cancelled or the save failed.
bool TMainF::AskToSave() {
    // Edits still open on a page are settled before Modified is read, so that a change they bring
    // still counts.
    if (!FinishPageEdits()) return false;
    if (!doc_.Modified) return true;
    const QList<PromptButton> buttons{PromptButton::Yes, PromptButton::No, PromptButton::Cancel};
    // The file and the instrument are separate questions: a project with both is asked about
    // twice, and No to the first still leads to the second. Cancel at the second does not take
    // back a file already saved at the first.
    if (doc_.HasFile || doc_.Untitled) {
        const PromptButton answer =
            ctx_.Prompt.Message(Translate("Save now?"), Translate("Project was not saved to disk"),
                                PromptIcon::Question, buttons);
        if (answer == PromptButton::Cancel) return false;
        // An untitled project has no path to write to, so it goes through Save as, where a
        // cancelled dialog counts as not saved.
        if (answer == PromptButton::Yes && !(doc_.Untitled ? SaveAs() : Save())) return false;
    }
    if (doc_.DeviceBound) {
        const PromptButton answer = ctx_.Prompt.Message(
            Translate("Save now to Velkor10?"), Translate("Project was not saved to Velkor10"),
            PromptIcon::Question, buttons);
        if (answer == PromptButton::Cancel) return false;
        if (answer == PromptButton::Yes && !SaveToDevice(true)) return false;
    }
    return true;
}

void TMainF::actNewPrjExecute() {
    AskToSaveThen([this] {
        desk_->NewProject();
        PageEdit->setCurrentWidget(TabPrj);
        SetStatus(Translate("New project"));
    });
}

void TMainF::actOpenPrjFileExecute() {
    AskToSaveThen([this] {
        // Asked only once the save question is settled; a cancelled dialog gives no path and
        // leaves the project shown in place.
        const std::optional<QString> path =
            AskOpenPath(FileKind::Project, TranslateEllipsis("Open"), ProjectFilter());
        if (path) OpenProjectPath(*path);
    });
}

// Sends the window its close event, as the title bar's button does, so whatever is decided there
// holds for this command too.
void TMainF::actExitExecute() { close(); }

bool TMainF::OpenProjectPath(const QString& path) {
    const TFailure read = desk_->OpenProjectFile(path);
    // Returns before NoteRecent, so a file that could not be read is not noted as a recent one.
    if (read.Failed()) {
        ctx_.Prompt.Inform(FailureMessage(read), Translate("Cannot open the project file"),
                           PromptIcon::Error);
        return false;
    }
    FillingPages = false;
    NoteRecent(RecentKind::Project, path);
    SetStatus(Translate("Project opened"));
    return true;
}

// A project that replaced the one shown: the tree, the first branch's page
// filled behind the project page, and the commands.
void TMainF::ShowWholeProject() {
    RefreshTree();
    if (BranchCount(doc_.Project()) > 0) {
        ShowBranchPage(0);
        desk_->SetCurrentBranch(0);
    }
    ShowProjectPage();
    UpdateCommands();
}

void TMainF::FocusProjectNode() {
    QTreeWidgetItem* root = PrjTree->topLevelItem(0);
    // An empty tree has no node to focus.
    if (!root) return;
    {
        // The project page shows already; the status keeps what the command said.
        const QSignalBlocker block(PrjTree);
        PrjTree->setCurrentItem(root);
    }
    // Outside the blocker's scope, so the tree sends its signals again from here on.
    PrjTree->setFocus(Qt::OtherFocusReason);
}

// On a failed write says which file and why; the project stays modified.
bool TMainF::Saved(const TFailure& written) {
    if (written.Failed()) {
        ctx_.Prompt.Inform(FailureMessage(written), Translate("Cannot save the project file"),
                           PromptIcon::Error);
        UpdateCommands();
        return false;
    }
    NoteRecent(RecentKind::Project, doc_.DocumentName);
    SetStatus(Translate("Project saved"));
    return true;
}

void TMainF::actSaveExecute() { Save(); }

void TMainF::actSaveAsExecute() { SaveAs(); }

// Returns the outcome and not just shows it, because AskToSave must stop the waiting command when
// the write fails.
bool TMainF::Save() { return Saved(desk_->SaveProjectFile()); }

bool TMainF::SaveAs() {
    std::optional<QString> path = AskSavePath(FileKind::Project, TranslateEllipsis("Save as"),
                                              SuggestedFileName(doc_), ProjectFilter());
    if (!path || path->isEmpty()) return false;
    // A name without a suffix gets one: "plan" becomes "plan.proj", while "plan.v2" already has
    // the suffix "v2" and stays as typed.
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".proj");
    return Saved(desk_->SaveProjectFileAs(*path));
}

void TMainF::actAddBranchExecute() {
    if (IsLocked(doc_.Project())) return;
    // Taken before the attempt, to tell a refusal for lack of room, which gets a message box, from
    // the others, which end the command silently.
    const bool full = BranchCount(doc_.Project()) >= MaxBranches;
    if (const TEditRefusal refused = editor_.BeginAddBranch(doc_.CurrentBranch, ShownBranch())) {
        if (full) ctx_.Prompt.Inform(refused->Message, Translate("Error"), PromptIcon::Error);
        return;
    }
    PageEdit->setCurrentWidget(TabBranch);
    FillingPages = true;
    ShowBranchPage(doc_.CurrentBranch);
    // Only the name is blanked; the other fields keep what ShowBranchPage put there, and the
    // cursor waits in the name.
    diaBranchName->clear();
    ShowBranchConfirm();
    diaBranchName->setFocus();
    FillingPages = false;
    // Set only on the way out, so a refusal above leaves it untouched.
    NewBranchPending = true;
}

void TMainF::actDeleteBranchExecute() {
    // Read once, so that the branch named in the question is the one deleted.
    const int current = doc_.CurrentBranch;
    if (IsLocked(doc_.Project())) return;
    // The range is tested first, so the question is not put, nor a name looked up, for an index
    // that has no branch.
    if (current >= 0 && current < BranchCount(doc_.Project()) &&
        ctx_.Prompt.AskYesNo(
            TranslateFormat("Delete the branch %s?",
                            u'"' + BranchName(doc_.Project().Branches[current], ctx_.Codec) + u'"'),
            Translate("Delete the branch"))) {
        editor_.DeleteBranch(current);
        SetStatus(Translate("Deleting the branch..."));
        return;
    }
    // Reached when the user says no or no such branch exists. The index is held to the last
    // branch: with 3 branches, a current index of 5 shows index 2.
    if (BranchCount(doc_.Project()) > 0)
        ShowBranchPage(std::min(current, BranchCount(doc_.Project()) - 1));
    else
        ShowProjectPage();
    UpdateCommands();
}

void TMainF::MoveBranch(int by) {
    if (IsLocked(doc_.Project())) return;
    // A refused move changes nothing here and is told in the status bar, without a box to dismiss.
    if (const TEditRefusal refused = editor_.MoveBranch(doc_.CurrentBranch, by)) {
        SetStatus(refused->Message);
        return;
    }
    SetStatus(Translate(by < 0 ? "Moving branch up" : "Moving branch down"));
}

void TMainF::actMoveBranchUpExecute() { MoveBranch(-1); }

void TMainF::actMoveBranchDownExecute() { MoveBranch(1); }

void TMainF::actUnitsExecute() {
    // The dialog works on copies, so cancelling leaves the units alone. A window given no such
    // dialog behaves as if the user had cancelled.
    int flow = ctx_.Units.FlowUnit;
    int pressure = ctx_.Units.PressureUnit;
    if (!Dialogs().ChooseUnits || !Dialogs().ChooseUnits(flow, pressure)) return;
    // The units in use and the stored settings change together, and before the signal, so that its
    // listeners already read the new units.
    ctx_.Units.FlowUnit = ctx_.Settings.FlowUnit = flow;
    ctx_.Units.PressureUnit = ctx_.Settings.PressureUnit = pressure;
    emit ctx_.Events.UnitsChanged();
}

void TMainF::FollowUnits() {
    RefreshTree();
    // The branch page is refilled too: texts left in the old unit would be
    // read back in the new one.
    ShowBranchPage(doc_.CurrentBranch);
    // Shown last, so the command ends on the project page.
    ShowProjectPage();
}

void TMainF::actLanguageExecute() {
    if (!Dialogs().ChooseLanguage || !Dialogs().ChooseLanguage()) return;
    // The dialog has already made the chosen language current, so it is read back from there.
    ctx_.Settings.Language = ctx_.Languages.CurrentLanguage();
    emit ctx_.Events.LanguageChanged();
}

// Pages and tree are filled again because texts already placed in them do not change by themselves
// when the language does.
void TMainF::FollowLanguage() {
    ApplyLanguage();
    ShowBranchPage(doc_.CurrentBranch);
    ShowProjectPage();
    RefreshTree();
}

}  // namespace velkor
