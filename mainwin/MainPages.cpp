// The project tree, the project and branch pages with their confirm panels,
// and the captions that follow the language.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "lang/QtTranslations.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"
#include "units/Units.h"

namespace velkor {

namespace {

// Shows the project as a tree and as two editing pages, and guards the pages' unconfirmed edits.
// RefreshTree rebuilds the tree from the document, and PrjTreeChange turns the selected line into
// a page filled from the same document. While a page is being filled FillingPages is true, so the
// change handlers ignore the texts the program sets; a change by the user raises that page's
// pending flag and locks the tree until Ok or Cancel. Ok hands the input to editor_, Cancel fills
// the page again from the project. Other commands call FinishPageEdits first, so that they don't
// run over edits still open.
constexpr int HeaderLines = 2;  // "Project name" and "Last change" before the branches

QTreeWidgetItem* Line(const QString& text) { return new QTreeWidgetItem(QStringList{text}); }

// The lines under the root that are open, and the selected line as its
// position under the root (and under its branch).
struct TTreeState {
    std::vector<bool> Expanded;
    // -1 for no selection, -2 for the root itself, otherwise the position under the root: 0 is the
    // project name, 2 the first branch.
    int Selected = -1;
    // Position among the branch's detail lines; -1 when the selected line is the root or lies
    // directly under it.
    int SelectedDetail = -1;
};

// Keeps positions, not item pointers: the items are deleted when the tree is cleared.
TTreeState SaveTreeState(const QTreeWidget* tree) {
    TTreeState state;
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root) return state;
    for (int i = 0; i < root->childCount(); ++i)
        state.Expanded.push_back(root->child(i)->isExpanded());
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.isEmpty()) return state;
    const QTreeWidgetItem* line = selected.first();
    // A line two levels below the root is a branch's detail: its own position is noted first, then
    // its branch stands in for it below.
    if (line->parent() && line->parent() != root) {
        state.SelectedDetail = line->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(line));
        line = line->parent();
    }
    // The root needs a value of its own: indexOfChild would return -1 for it, which already means
    // nothing selected.
    state.Selected = line == root ? -2 : root->indexOfChild(const_cast<QTreeWidgetItem*>(line));
    return state;
}

// Takes positions from a tree that may have had more lines. A position past the end is dropped:
// with Selected 5 and only 4 lines left, no line is selected here.
void RestoreTreeState(QTreeWidget* tree, const TTreeState& state) {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root) return;
    const int lines = root->childCount();
    for (int i = 0; i < lines && i < int(state.Expanded.size()); ++i)
        root->child(i)->setExpanded(state.Expanded[std::size_t(i)]);
    QTreeWidgetItem* selected = state.Selected == -2 ? root : nullptr;
    if (state.Selected >= 0 && state.Selected < lines) {
        selected = root->child(state.Selected);
        // A branch whose new valve has no presetting shrinks from seven detail lines to five; a
        // saved detail 6 then falls back to the branch line itself.
        if (state.SelectedDetail >= 0 && state.SelectedDetail < selected->childCount())
            selected = selected->child(state.SelectedDetail);
    }
    if (selected) tree->setCurrentItem(selected);
}

}  // namespace

// Builds the new lines apart from the widget, then swaps them in with signals blocked. The pages
// are not refilled here; a caller that changed the shown values has to do that itself.
void TMainF::RefreshTree() {
    const TProject& project = doc_.Project();
    const TDeviceTextCodec& codec = ctx_.Codec;
    const TValveDatabase& valves = ctx_.Valves;
    const TUnits& units = ctx_.Units;
    const QString flowUnit = "[" + units.FlowUnitName() + "]: ";
    const QString branchCapt = TranslateColon("Branch");
    const QString manCapt = TranslateColon("Manufacturer");
    const QString typeCapt = TranslateColon("Valve type");
    // The unit text brings its own colon, as in "[unit]: ", so the flow captions take the plain
    // translation and not TranslateColon.
    const QString reqCapt = Translate("Requested flow") + flowUnit;
    const QString iniCapt = Translate("Initial flow") + flowUnit;
    const QString finCapt = Translate("Final flow") + flowUnit;
    const QString iniPreCapt = TranslateColon("Initial presetting");
    const QString finPreCapt = TranslateColon("Final presetting");

    auto* root = Line(Translate("Project"));
    QList<QTreeWidgetItem*> lines;
    lines << Line(TranslateColon("Project name") + ProjectName(project, codec))
          << Line(TranslateColon("Last change") + LastChange(project, codec));
    const int count = BranchCount(project);
    for (int i = 0; i < count; ++i) {
        const TBranch& b = project.Branches[i];
        auto* node = Line(branchCapt + BranchName(b, codec));
        QList<QTreeWidgetItem*> details{
            Line(manCapt + valves.ManufacturerNameOfValve(b.Valve_Index)),
            Line(typeCapt + valves.ValveName(b.Valve_Index)),
            Line(reqCapt + units.FormatFlow(BranchValue(b, RequestFlowField))),
            Line(iniCapt + units.FormatFlow(BranchValue(b, InitialFlowField))),
            Line(finCapt + units.FormatFlow(BranchValue(b, FinalFlowField)))};
        // Only a valve with presetting gets these two lines, so a branch has either five or seven
        // details.
        if (valves.HasPresetting(b.Valve_Index)) {
            details << Line(iniPreCapt + FormatPresetting(BranchValue(b, InitialPresettingField)))
                    << Line(finPreCapt + FormatPresetting(BranchValue(b, FinalPresettingField)));
        }
        // Each parent takes ownership of its children and the tree that of the root, so a later
        // clear() deletes them all.
        node->addChildren(details);
        lines << node;
    }
    root->addChildren(lines);
    // Runs once the root has all its lines, as the verdicts are marked on the finished items.
    MarkVerdicts(root, CheckProject(project, Band()));

    // A rebuild must not count as the user's selection, and keeps the
    // branches the user opened and the line selected.
    const QSignalBlocker block(PrjTree);
    // Has to come before clear(), which deletes the items the state is read from.
    TTreeState state = SaveTreeState(PrjTree);
    // A selected branch follows the current one (it moves with Move up/down).
    if (state.Selected >= HeaderLines && doc_.CurrentBranch >= 0 && doc_.CurrentBranch < count)
        state.Selected = HeaderLines + doc_.CurrentBranch;
    // Repainting is off between clearing and restoring, so the tree is not drawn empty or with its
    // branches closed.
    PrjTree->setUpdatesEnabled(false);
    PrjTree->clear();
    PrjTree->addTopLevelItem(root);
    // An item can be expanded only once it belongs to a tree, so this and RestoreTreeState follow
    // addTopLevelItem.
    root->setExpanded(true);
    RestoreTreeState(PrjTree, state);
    PrjTree->setUpdatesEnabled(true);
}

// Moves the selection to a branch's line without a signal, so PrjTreeChange does not run from it.
// A negative index, or one with no line, selects the root.
void TMainF::SelectTreeLine(int branch) {
    QTreeWidgetItem* root = PrjTree->topLevelItem(0);
    if (!root) return;
    QTreeWidgetItem* line = branch >= 0 ? root->child(HeaderLines + branch) : nullptr;
    // A detail line of the branch stays selected: it stands for the branch.
    const QList<QTreeWidgetItem*> selected = PrjTree->selectedItems();
    // Moving from a detail to its branch line would lose the user's place though the branch is the
    // same.
    if (line && !selected.isEmpty() && selected.front()->parent() == line) return;
    const QSignalBlocker block(PrjTree);
    PrjTree->setCurrentItem(line ? line : root);
}

void TMainF::PrjTreeChange() {
    desk_->SetCurrentBranch(0);
    const QList<QTreeWidgetItem*> selected = PrjTree->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* node = selected.first();
    // A detail line stands for its branch, the project lines for the project.
    if (node->childCount() == 0 && node->parent()) node = node->parent();
    QTreeWidgetItem* root = PrjTree->topLevelItem(0);
    // For the fourth line under the root, indexOfChild gives 3 and the branch is 3 - 2 = 1.
    // "Project name" has no children, so the step above has made it the root, which gives -1 and
    // the project page.
    const int branch = root && node->parent() == root ? root->indexOfChild(node) - HeaderLines : -1;
    if (branch >= 0 && branch < BranchCount(doc_.Project())) {
        ShowBranchPage(branch);
    } else {
        ShowProjectPage();
    }
    UpdateCommands();
    ShowSelectionText();
}

void TMainF::ShowSelectionText() {
    SetStatus(QString::number(doc_.CurrentBranch) + " / " +
              QString::number(BranchCount(doc_.Project())));
}

void TMainF::ShowProjectPage() {
    // The rollback puts back the former value, not false, so a filling method called from another
    // leaves the flag set for the rest of the outer one.
    const QScopedValueRollback filling(FillingPages, true);
    diaProjectName->setText(ProjectName(doc_.Project(), ctx_.Codec));
    diaDate->setText(LastChange(doc_.Project(), ctx_.Codec));
    ShowSummary(CheckProject(doc_.Project(), Band()));
    PageEdit->setCurrentWidget(TabPrj);
}

// Makes the branch current and fills its page from the project, overwriting whatever was typed
// there. An index outside 0 to MaxBranches - 1 leaves page and current branch as they are; whether
// the project has that many branches is for the caller to check, as PrjTreeChange does.
void TMainF::ShowBranchPage(int index) {
    if (index < 0 || index >= MaxBranches) return;
    desk_->SetCurrentBranch(index);
    const QScopedValueRollback filling(FillingPages, true);
    const TBranch& b = doc_.Project().Branches[index];
    const TValveDatabase& valves = ctx_.Valves;
    diaBranchName->setText(BranchName(b, ctx_.Codec));

    // The valve the page stands for, which may differ from the stored one once the user picks
    // another type. UpdateHints and BranchPageInput go by it, so it is set before either is used.
    pageValve_ = b.Valve_Index;
    const bool known = b.Valve_Index < valves.ValveCount();
    const int manufacturer = known ? valves.ManufacturerOfValve(b.Valve_Index) : 0;
    diaBranchManufacturer->setCurrentIndex(manufacturer);
    // FillValveTypes ignores a negative manufacturer and would leave the types of the branch shown
    // before, so the first manufacturer is taken instead.
    if (diaBranchManufacturer->currentIndex() < 0 && diaBranchManufacturer->count() > 0)
        diaBranchManufacturer->setCurrentIndex(0);
    FillValveTypes(diaBranchManufacturer->currentIndex());
    // A valve the database does not hold is not replaced by another one
    // behind the user's back: no type is selected until the user picks one.
    diaBranchType->setCurrentIndex(known ? valves.ValvePositionInManufacturer(b.Valve_Index) : -1);
    UpdateHints();

    const TUnits& u = ctx_.Units;
    InitialPressure.Caption->setText(u.PressureCaption(Translate("Initial pressure")));
    FinalPressure.Caption->setText(u.PressureCaption(Translate("Final pressure")));
    RequestedFlow.Caption->setText(u.FlowCaption(Translate("Requested flow")));
    InitialFlow.Caption->setText(u.FlowCaption(Translate("Initial flow")));
    FinalFlow.Caption->setText(u.FlowCaption(Translate("Final flow")));

    const std::array<TValueRow*, BranchFieldCount> rows = ValueRows();
    // The rows and BranchFields share one order. Shown keeps the exact text put into the field,
    // and BranchPageInput later compares with it to find what the user changed.
    for (std::size_t i = 0; i < BranchFieldCount; ++i) {
        rows[i]->Shown = ShownBranchValue(BranchFields[i], BranchValue(b, BranchFields[i]), u);
        rows[i]->Edit->setText(rows[i]->Shown);
    }
    ShowBranchVerdict(index);
    PageEdit->setCurrentWidget(TabBranch);
}

// Adding entries to an empty combo box selects the first one and signals a change; the flag keeps
// that from opening the branch's confirm panel.
void TMainF::FillManufacturers() {
    const QScopedValueRollback filling(FillingPages, true);
    diaBranchManufacturer->clear();
    diaBranchManufacturer->addItems(ctx_.Valves.ManufacturerNameList());
}

// Leaves no type selected, undoing the combo box's own choice of the first entry. The caller
// selects one, as ShowBranchPage does, or leaves it to the user.
void TMainF::FillValveTypes(int manufacturer) {
    if (manufacturer < 0) return;
    const QScopedValueRollback filling(FillingPages, true);
    diaBranchType->clear();
    diaBranchType->addItems(ctx_.Valves.ValveTypeNames(manufacturer));
    diaBranchType->setCurrentIndex(-1);
}

// Sets the permitted ranges beside the fields for the valve on the page and the units in use.
// Without presetting both presetting rows are hidden and their hints emptied.
void TMainF::UpdateHints() {
    const TValveDatabase& valves = ctx_.Valves;
    const bool presetting = valves.HasPresetting(pageValve_);
    const TValve valve = valves.ValveAt(pageValve_);
    // "( low to high )" with the locale's decimal mark and a translated "to".
    const QString to = TranslateSpaced("to");
    const auto hint = [&to](const QString& low, const QString& high) {
        return "( " + low + to + high + " )";
    };
    const QString range =
        presetting ? hint(FormatFixed(valve.Min(), 2), FormatFixed(valve.Max(), 2)) : QString();
    for (const TValueRow* row : {&InitialPresetting, &FinalPresetting}) {
        row->Hint->setText(range);
        row->SetVisible(presetting);
    }
    const TUnits& u = ctx_.Units;
    const QString pressure = hint(u.FormatPressure(MinPressure), u.FormatPressure(MaxPressure));
    const QString flow = hint(u.FormatFlow(MinFlow), u.FormatFlow(MaxFlow));
    InitialPressure.Hint->setText(pressure);
    FinalPressure.Hint->setText(pressure);
    for (const TValueRow* row : {&RequestedFlow, &InitialFlow, &FinalFlow})
        row->Hint->setText(flow);
    // The panels follow the pending flags here too, so refilling a page neither opens nor closes a
    // confirmation.
    diaSaveChangesPrj->setVisible(ProjectConfirmPending);
    diaSaveChangesBranch->setVisible(BranchConfirmPending);
}

// --- confirm panels ---------------------------------------------------------

void TMainF::UpdateTreeLock() {
    // Either page's edits lock both tree and menus, so closing one panel unlocks them only if the
    // other has nothing pending. The flags must be set before this is called, as the menu rules
    // read them too.
    const bool pending = ProjectConfirmPending || BranchConfirmPending;
    PrjTree->setEnabled(!pending);
    EnableMenus(!pending);
}

void TMainF::ShowProjectConfirm() {
    ProjectConfirmPending = true;
    diaSaveChangesPrj->show();
    UpdateTreeLock();
}

void TMainF::HideProjectConfirm() {
    ProjectConfirmPending = false;
    diaSaveChangesPrj->hide();
    UpdateTreeLock();
}

void TMainF::ShowBranchConfirm() {
    // Without a current branch there is nothing a confirm could be written to, so no panel opens
    // and nothing is locked.
    if (doc_.CurrentBranch < 0) return;
    BranchConfirmPending = true;
    diaSaveChangesBranch->show();
    UpdateTreeLock();
}

void TMainF::HideBranchConfirm() {
    BranchConfirmPending = false;
    // Ends the new branch's special state as well, so a caller that needs to know of it has to
    // read NewBranchPending before calling this.
    NewBranchPending = false;
    diaSaveChangesBranch->hide();
    UpdateTreeLock();
}

void TMainF::CmChangePrj() {
    // Setting the field's text while filling the page also lands here; without this test merely
    // showing a project would ask for confirmation.
    if (FillingPages) return;
    ShowProjectConfirm();
    WarnUnstorable(diaProjectName->text());
}

void TMainF::CmChangeBranch() {
    if (FillingPages) return;
    ShowBranchConfirm();
    WarnUnstorable(diaBranchName->text());
}

// The instrument stores names in a single-byte code page: say which typed
// characters it would replace, instead of replacing them without a word.
void TMainF::WarnUnstorable(const QString& name) {
    const QString unstorable = ctx_.Codec.UnstorableCharacters(name);
    // An empty text wipes an earlier warning once the characters it named are gone from the field.
    SetStatus(
        unstorable.isEmpty()
            ? QString()
            : TranslateFormat("The instrument cannot store these characters: %s", unstorable));
}

// The former type does not carry over: the list is refilled with none selected. pageValve_ and the
// hints keep to the earlier valve until a type is picked. Clearing the list signals -1, which is
// ignored.
void TMainF::diaBranchManufacturerChange(int position) {
    if (FillingPages || position < 0) return;
    FillValveTypes(position);
    ShowBranchConfirm();
}

void TMainF::diaBranchTypeChange(int position) {
    if (FillingPages || position < 0) return;
    // The position counts within the chosen manufacturer's list, so both are needed to get the
    // valve's index in the database.
    pageValve_ = ctx_.Valves.ValveIndexOf(diaBranchManufacturer->currentIndex(), position);
    UpdateHints();
    ShowBranchConfirm();
}

// The field a refusal is about, for the cursor.
QWidget* TMainF::RefusedField(const TInputRefusal& refusal) {
    switch (refusal.Part) {
        case BranchInputPart::Name:
            // Both pages have a name field and the refusal does not say which; the pending flag
            // decides. So a refusal must be shown before the confirm panel is hidden.
            return ProjectConfirmPending ? diaProjectName : diaBranchName;
        case BranchInputPart::Manufacturer:
            return diaBranchManufacturer;
        case BranchInputPart::Type:
            return diaBranchType;
        case BranchInputPart::Value:
            // Field is a position in the order of ValueRows, the same order in which
            // BranchPageInput fills Values.
            return ValueRows()[refusal.Field]->Edit;
    }
    return diaBranchName;
}

void TMainF::ShowRefusal(const TInputRefusal& refusal) {
    RefusedField(refusal)->setFocus();
    ctx_.Prompt.Inform(refusal.Message, Translate("Error"), PromptIcon::Error);
}

void TMainF::diaOkClick() {
    if (ConfirmLocked()) return;
    // On refusal the panel stays open with the typed name, and the flag still set tells
    // FinishPageEdits that the edits are not settled.
    if (const TEditRefusal refused = editor_.ConfirmProject(diaProjectName->text())) {
        ShowRefusal(*refused);
        return;
    }
    HideProjectConfirm();
    PrjTree->setFocus();
    UpdateCommands();
}

void TMainF::diaCancelClick() {
    if (ConfirmLocked()) return;
    // Writes the stored name back over the typed one; as the page counts as being filled, this
    // does not raise the confirm panel again.
    ShowProjectPage();
    HideProjectConfirm();
    PrjTree->setFocus();
}

// A value's text goes to the editor only where the user changed it: the one
// shown stands for the stored value, which its decimals may round.
TBranchInput TMainF::BranchPageInput() {
    TBranchInput input;
    input.Name = diaBranchName->text();
    input.Manufacturer = diaBranchManufacturer->currentIndex();
    input.Type = diaBranchType->currentIndex();
    const bool presetting = ctx_.Valves.HasPresetting(pageValve_);
    const std::array<TValueRow*, BranchFieldCount> rows = ValueRows();
    for (std::size_t i = 0; i < BranchFieldCount; ++i) {
        const bool used = BranchFields[i].Kind != BranchValueKind::Presetting || presetting;
        const QString text = rows[i]->Edit->text();
        // Say 12.345 is stored and "12.3" shown: left untouched, no text is passed on, so the
        // rounded 12.3 does not replace it. Typing "12.4" passes that text. For a valve without
        // presetting the two presetting texts are passed whether changed or not.
        if (!used || text != rows[i]->Shown) input.Values[i] = text;
    }
    return input;
}

void TMainF::diaBrOkClick() {
    if (ConfirmLocked()) return;
    const int current = doc_.CurrentBranch;
    if (current < 0 || current >= BranchCount(doc_.Project())) return;
    // The editor checks and stores the whole input. If it refuses, the panel stays open and the
    // cursor goes to the field named in the refusal.
    if (const TEditRefusal refused =
            editor_.ConfirmBranch(current, BranchPageInput(), ctx_.Valves, ctx_.Units)) {
        ShowRefusal(*refused);
        return;
    }
    HideBranchConfirm();
    PrjTree->setFocus();
}

// Page edits not yet confirmed when another command takes over: the user
// confirms them (as with Ok) or discards them. False when the user cancelled,
// or a confirm was refused and the page still shows the edits.
// The running operation holds the project: a page's confirm would change it
// (cancelling a new branch removes it), so Enter and Esc wait like the buttons.
bool TMainF::ConfirmLocked() {
    if (!desk_->ProjectHeld()) return false;
    SetStatus(Translate("Wait until the running operation has ended"));
    return true;
}

// Goes through the same handlers as the buttons, so a held project or a refused input stops it in
// the same way.
bool TMainF::FinishPageEdits() {
    if (!ProjectConfirmPending && !BranchConfirmPending) return true;
    const PromptButton answer = ctx_.Prompt.Message(
        Translate("Confirm changes ?"),
        Translate(ProjectConfirmPending ? "Project properties" : "Branch properties"),
        PromptIcon::Question, {PromptButton::Yes, PromptButton::No, PromptButton::Cancel});
    if (answer == PromptButton::Cancel) return false;
    const bool confirm = answer == PromptButton::Yes;
    if (ProjectConfirmPending) confirm ? diaOkClick() : diaCancelClick();
    if (BranchConfirmPending) confirm ? diaBrOkClick() : diaBrCancelClick();
    // Asks the flags and not the answer: after Yes a refusal, or after Yes or No a running
    // operation, can have left the edits pending.
    return !ProjectConfirmPending && !BranchConfirmPending;
}

void TMainF::diaBrCancelClick() {
    if (ConfirmLocked()) return;
    // A branch still being added has no earlier state to go back to, so Cancel withdraws it
    // instead of refilling the page. The test comes before HideBranchConfirm, which clears
    // NewBranchPending.
    if (NewBranchPending && editor_.AddPending()) {
        HideBranchConfirm();
        editor_.CancelAddBranch();
        return;
    }
    ShowBranchPage(doc_.CurrentBranch);
    HideBranchConfirm();
    PrjTree->setFocus();
}

bool TMainF::CmBranchActivate(Qt::MouseButton button, QPoint position) {
    // Any click in the tab strip of a project without a current branch offers
    // a new branch: without one the branch page has nothing to show.
    if (doc_.CurrentBranch > 0 || PageEdit->currentWidget() != TabPrj || button != Qt::LeftButton ||
        position.y() >= 30 || IsLocked(doc_.Project()))
        return false;
    // Unconfirmed project changes come first: the click ends here, and no new branch is offered
    // until they are confirmed or cancelled.
    if (ProjectConfirmPending) return true;
    // With branch changes pending the tab leads back to them.
    if (BranchConfirmPending) return false;
    PrjTree->setFocus();
    if (ctx_.Prompt.AskYesNo(Translate("Add new branch?"), Translate("Branches")))
        actAddBranchExecute();
    // True also when the user answers No: the click has been dealt with.
    return true;
}

// --- language ---------------------------------------------------------------

void TMainF::ApplyLanguage() {
    ctx_.Codec.ApplyInterfaceLanguage(ctx_.Languages.CurrentLanguage());
    // Must come before the captions below, which are looked up in the loaded catalog.
    ctx_.Languages.LoadCatalog();
    InstallQtTranslations(ctx_.Languages);
    diaVersion->setText(TranslateSpaced("Version") + ProgramVersion);
    UsbTestButton->setText(Translate("Test USB"));
    CancelButton->setText(Translate("Cancel"));

    SetMenuCaptions(false);
    diaProjectProperties->setText(Translate("Project properties"));
    diaBranchProperties->setText(Translate("Branch properties"));
    diaPrjConfirm->setText(Translate("Confirm changes ?"));
    diaBranchConfirm->setText(Translate("Confirm changes ?"));
    diaPrjNameCapt->setText(Translate("Project name"));
    diaPrjDateCapt->setText(Translate("Last change"));
    PageEdit->setTabText(0, Translate("   -  Project  -   "));
    PageEdit->setTabText(1, Translate("   -  Branch  -   "));
    diaBranchNameCapt->setText(Translate("Branch name"));
    diaBranchManCapt->setText(Translate("Manufacturer"));
    diaBranchTypeCapt->setText(Translate("Type"));
    InitialPresetting.Caption->setText(Translate("Initial presetting"));
    FinalPresetting.Caption->setText(Translate("Final presetting"));
    SetCommissioningCaptions();

    PrjTree->setAccessibleName(Translate("Project tree"));
    // Alt+letter for every menu in every language.
    AssignMnemonics(menuBar());
    // The tree's popup hangs on the tree and not on the menu bar, so it needs a call of its own.
    // Both calls follow SetMenuCaptions, which sets the texts the letters are chosen from.
    AssignMnemonics(PrjTreePopup);
    UpdateCommands();
    // The last message is still in the former language, so it is cleared.
    SetStatus(QString());
}

}  // namespace velkor
