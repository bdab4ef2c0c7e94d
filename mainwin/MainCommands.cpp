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
#include "mainwin/ProjectSteps.h"
#include "prompt/Prompt.h"
#include "units/Units.h"

namespace velkor {

namespace {

QString ProjectFilter() { return FileFilter("Project files", QStringLiteral("*.proj")); }

}  // namespace

QString SafeFileName(QString name) {
    for (QChar& c : name)
        if (QStringView(u"<>:\"/\\|?*").contains(c) || c.unicode() < 0x20) c = u'_';
    return name;
}

QString SuggestedFileName(const TProjectDocument& document) {
    return document.HasFile ? document.DocumentName : SafeFileName(document.DocumentName);
}

void TMainF::UpdateCommands() {
    UpdateMenuItems();
    const bool locked = IsLocked(doc_.Project());
    for (QWidget* field :
         {static_cast<QWidget*>(diaProjectName), static_cast<QWidget*>(diaBranchName),
          static_cast<QWidget*>(diaBranchManufacturer), static_cast<QWidget*>(diaBranchType)})
        field->setEnabled(!locked);
    for (const TValueRow* row : ValueRows()) row->Edit->setEnabled(!locked);
    for (QPushButton* button : {diaOk, diaCancel, diaBrOk, diaBrCancel}) button->setEnabled(true);

    UpdateUndoCaptions();
    setWindowTitle(doc_.WindowTitle(Translate("New project")));
    ApplyOperationLock();
}

// The save question of a modified project, asked before anything replaces it
// or the program ends. True when the command may go on: the project was saved
// or the user chose not to; false when the user cancelled, the Save as dialog
// was cancelled or the save failed.
bool TMainF::AskToSave() {
    if (!FinishPageEdits()) return false;
    if (!doc_.Modified) return true;
    const QList<PromptButton> buttons{PromptButton::Yes, PromptButton::No, PromptButton::Cancel};
    if (doc_.HasFile || doc_.Untitled) {
        const PromptButton answer =
            ctx_.Prompt.Message(Translate("Save now?"), Translate("Project was not saved to disk"),
                                PromptIcon::Question, buttons);
        if (answer == PromptButton::Cancel) return false;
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
    if (!AskToSave()) return;
    doc_.ResetProject();
    ForgetSteps();
    RefreshTree();
    InitBranch(doc_.Project(), 0);
    ShowBranchPage(0);
    ShowProjectPage();
    UpdateCommands();
    PageEdit->setCurrentWidget(TabPrj);
    SetStatus(Translate("New project"));
}

void TMainF::actOpenPrjFileExecute() {
    if (!AskToSave()) return;
    const std::optional<QString> path =
        AskOpenPath(FileKind::Project, TranslateEllipsis("Open"), ProjectFilter());
    if (path) OpenProjectPath(*path);
}

void TMainF::actExitExecute() { close(); }

bool TMainF::OpenProjectPath(const QString& path) {
    const TFailure read = desk_->OpenProjectFile(path);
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
        doc_.CurrentBranch = 0;
    }
    ShowProjectPage();
    UpdateCommands();
}

void TMainF::FocusProjectNode() {
    QTreeWidgetItem* root = PrjTree->topLevelItem(0);
    if (!root) return;
    {
        // The project page shows already; the status keeps what the command said.
        const QSignalBlocker block(PrjTree);
        PrjTree->setCurrentItem(root);
    }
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

bool TMainF::Save() { return Saved(desk_->SaveProjectFile()); }

bool TMainF::SaveAs() {
    std::optional<QString> path = AskSavePath(FileKind::Project, TranslateEllipsis("Save as"),
                                              SuggestedFileName(doc_), ProjectFilter());
    if (!path || path->isEmpty()) return false;
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".proj");
    return Saved(desk_->SaveProjectFileAs(*path));
}

void TMainF::actAddBranchExecute() {
    if (IsLocked(doc_.Project())) return;
    if (BranchCount(doc_.Project()) >= MaxBranches) {
        ctx_.Prompt.Inform(Translate("Cannot add branch (maximum 1500 branches)"),
                           Translate("Error"), PromptIcon::Error);
        return;
    }
    pendingAdd_ = std::make_unique<TProjectSnapshot>(Snapshot());
    doc_.CurrentBranch = InsertBranch(doc_.Project(), doc_.CurrentBranch);
    InitBranch(doc_.Project(), doc_.CurrentBranch);
    doc_.Changed();
    PageEdit->setCurrentWidget(TabBranch);
    FillingPages = true;
    RefreshTree();
    ShowBranchPage(doc_.CurrentBranch);
    diaBranchName->clear();
    ShowBranchConfirm();
    diaBranchName->setFocus();
    FillingPages = false;
    NewBranchPending = true;
}

void TMainF::actDeleteBranchExecute() {
    TProject& project = doc_.Project();
    int& current = doc_.CurrentBranch;
    if (IsLocked(project)) return;
    std::optional<TProjectSnapshot> deleted;
    QString name;
    if (current >= 0 && current < BranchCount(project) &&
        ctx_.Prompt.AskYesNo(
            TranslateFormat("Delete the branch %s?",
                            u'"' + BranchName(project.Branches[current], ctx_.Codec) + u'"'),
            Translate("Delete the branch"))) {
        SetStatus(Translate("Deleting the branch..."));
        deleted = Snapshot();
        deleted->CurrentBranch = current;  // undo shows the branch back
        name = BranchName(project.Branches[current], ctx_.Codec);
        RemoveBranch(project, current);
        doc_.Changed();
        StampLastChange(project);
        RefreshTree();
    }
    if (BranchCount(project) > 0) {
        current = std::min(current, BranchCount(project) - 1);
        ShowBranchPage(current);
    } else {
        current = 0;
        ShowProjectPage();
    }
    if (deleted) PushStep(*deleted, "delete branch %s", name);
    UpdateCommands();
}

void TMainF::actMoveBranchUpExecute() {
    int& current = doc_.CurrentBranch;
    if (IsLocked(doc_.Project())) return;
    if (current <= 0 || current >= BranchCount(doc_.Project())) {
        SetStatus(Translate("Cannot move branch"));
        return;
    }
    SetStatus(Translate("Moving branch up"));
    const TProjectSnapshot before = Snapshot();
    SwapBranches(doc_.Project(), current, current - 1);
    --current;
    doc_.Changed();
    StampLastChange(doc_.Project());
    RefreshTree();
    PushStep(before, "move branch %s up", BranchName(doc_.Project().Branches[current], ctx_.Codec));
    UpdateCommands();
}

void TMainF::actMoveBranchDownExecute() {
    int& current = doc_.CurrentBranch;
    if (IsLocked(doc_.Project())) return;
    if (current < 0 || current + 1 >= BranchCount(doc_.Project())) {
        SetStatus(Translate("Cannot move branch"));
        return;
    }
    SetStatus(Translate("Moving branch down"));
    const TProjectSnapshot before = Snapshot();
    SwapBranches(doc_.Project(), current, current + 1);
    doc_.Changed();
    StampLastChange(doc_.Project());
    ++current;
    RefreshTree();
    PushStep(before, "move branch %s down",
             BranchName(doc_.Project().Branches[current], ctx_.Codec));
    UpdateCommands();
}

void TMainF::actUnitsExecute() {
    int flow = ctx_.Units.FlowUnit;
    int pressure = ctx_.Units.PressureUnit;
    if (!ChooseUnits || !ChooseUnits(flow, pressure)) return;
    ctx_.Units.FlowUnit = ctx_.Settings.FlowUnit = flow;
    ctx_.Units.PressureUnit = ctx_.Settings.PressureUnit = pressure;
    emit ctx_.Events.UnitsChanged();
}

void TMainF::FollowUnits() {
    RefreshTree();
    // The branch page is refilled too: texts left in the old unit would be
    // read back in the new one.
    ShowBranchPage(doc_.CurrentBranch);
    ShowProjectPage();
}

void TMainF::actLanguageExecute() {
    if (!ChooseLanguage || !ChooseLanguage()) return;
    ctx_.Settings.Language = ctx_.Languages.CurrentLanguage();
    emit ctx_.Events.LanguageChanged();
}

void TMainF::FollowLanguage() {
    ApplyLanguage();
    ShowBranchPage(doc_.CurrentBranch);
    ShowProjectPage();
    RefreshTree();
}

}  // namespace velkor
