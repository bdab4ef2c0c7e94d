// The commissioning check in the main window: the verdict marks of the tree,
// the summary on the project page, the ratio and verdict on the branch page,
// and the band and names of Options > Commissioning....

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "mainwin/VerdictIcons.h"
#include "prompt/Prompt.h"

namespace velkor {

namespace {

constexpr int HeaderLines = 2;  // "Project name" and "Last change" before the branches
constexpr int ShownDeviations = 3;

// "Flow too high, 112.0 %": the verdict, then the ratio where there is one.
QString VerdictWithRatio(const TBranchCheck& check) {
    const QString ratio = RatioText(check);
    const QString verdict = Translate(VerdictText(check.Verdict));
    return ratio.isEmpty() ? verdict : verdict + QStringLiteral(", ") + ratio;
}

// A read-only text too long for its field shows its beginning, not its end.
void ShowFromStart(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->setCursorPosition(0);
    // A verdict is read whole: the field grows to its text, within its limit.
    const QFontMetrics metrics = field->fontMetrics();
    const int needed = metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth();
    if (needed > field->minimumWidth())
        field->setMinimumWidth(std::min(needed, field->maximumWidth()));
}

}  // namespace

void TMainF::MarkVerdicts(QTreeWidgetItem* root, const std::vector<TBranchCheck>& checks) {
    for (const TBranchCheck& check : checks) {
        QTreeWidgetItem* line = root->child(HeaderLines + check.Branch);
        if (!line) continue;
        const QString verdict = VerdictWithRatio(check);
        line->setIcon(0, verdictIcons_[static_cast<std::size_t>(check.Verdict)]);
        line->setToolTip(0, verdict);
        // Screen readers hear the verdict with the branch, never only a colour.
        line->setData(0, Qt::AccessibleTextRole, line->text(0) + QStringLiteral(", ") + verdict);
    }
    const ProjectVerdict overall = Summarize(checks, 0).Verdict;
    const QString verdict = Translate(ProjectVerdictText(overall));
    root->setIcon(0, projectVerdictIcons_[static_cast<std::size_t>(overall)]);
    root->setToolTip(0, verdict);
    root->setData(0, Qt::AccessibleTextRole, root->text(0) + QStringLiteral(", ") + verdict);
}

void TMainF::ShowSummary(const std::vector<TBranchCheck>& checks) {
    const TCheckSummary summary = Summarize(checks, ShownDeviations);
    ShowFromStart(diaBand, BandText(Band()));
    ShowFromStart(diaVerdict, Translate(ProjectVerdictText(summary.Verdict)));
    diaVerdictIcon->setPixmap(
        projectVerdictIcons_[static_cast<std::size_t>(summary.Verdict)].pixmap(
            diaVerdictIcon->size()));
    for (int v = 0; v < FlowVerdictCount; ++v)
        diaCounts[v]->setText(QString::number(summary.Counts[v]));
    QStringList deviations;
    for (const TBranchCheck& check : summary.LargestDeviations)
        if (check.DeviationPercent)
            deviations << BranchName(doc_.Project().Branches[check.Branch], ctx_.Codec) +
                              QStringLiteral(": ") + DeviationFigure(check) + QStringLiteral(" %") +
                              QStringLiteral("  (") + Translate(VerdictText(check.Verdict)) + u')';
    diaDeviations->setText(deviations.join(u'\n'));
    diaDeviationsCapt->setVisible(!deviations.isEmpty());
    diaDeviations->setVisible(!deviations.isEmpty());
}

void TMainF::ShowBranchVerdict(int index) {
    const TBranchCheck check = CheckBranch(doc_.Project().Branches[index], index, Band());
    const QString verdict = Translate(VerdictText(check.Verdict));
    diaBranchRatio->setText(RatioText(check));
    diaBranchRatio->setAccessibleDescription(verdict);
    diaBranchVerdict->setText(verdict);
    diaBranchVerdictIcon->setPixmap(verdictIcons_[static_cast<std::size_t>(check.Verdict)].pixmap(
        diaBranchVerdictIcon->size()));
    diaBranchVerdictIcon->setToolTip(verdict);
}

void TMainF::SetCommissioningCaptions() {
    diaSummaryHeading->setText(Translate("Summary"));
    diaBandCapt->setText(Translate("Tolerance band"));
    diaVerdictCapt->setText(Translate("Verdict"));
    for (int v = 0; v < FlowVerdictCount; ++v)
        diaCountCapts[v]->setText(Translate(VerdictText(static_cast<FlowVerdict>(v))));
    diaDeviationsCapt->setText(Translate("Largest deviations"));
    diaBranchRatioCapt->setText(Translate("Ratio"));
    diaBranchRatio->setToolTip(Translate("Ratio: final flow in percent of the requested flow"));
}

void TMainF::actCommissioningExecute() {
    TCommissioningSettings chosen = ctx_.Settings.Commissioning;
    if (!Dialogs().ChooseCommissioning || !Dialogs().ChooseCommissioning(chosen)) return;
    if (!IsValidBand(chosen.Band)) {
        ctx_.Prompt.Inform(Translate("The tolerance band must hold 0 %"), Translate("Error"),
                           PromptIcon::Error);
        return;
    }
    ctx_.Settings.Commissioning = chosen;
    // Every verdict follows the new band at once, on the page the user looks at.
    const bool branchShown = PageEdit->currentWidget() == TabBranch;
    RefreshTree();
    ShowProjectPage();
    ShowBranchPage(doc_.CurrentBranch);
    if (!branchShown) PageEdit->setCurrentWidget(TabPrj);
}

}  // namespace velkor
