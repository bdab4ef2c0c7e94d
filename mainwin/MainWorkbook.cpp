// The main window's exchange with the calculator workbook: "Import from
// Qalvixcalc engineer..." and "Export to Qalvixcalc engineer...". Both run
// on the session's worker; the window follows their end.

#include <QDir>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "mainwin/ProjectSteps.h"
#include "prompt/Prompt.h"

namespace velkor {

namespace {

QString WorkbookFilter() {
    return Translate("Excel Files") + QStringLiteral(" (*.xlsx *.xlsm *.xls);;All Files (*)");
}

}  // namespace

void TMainF::actImportXLSExecute() {
    if (desk_->Busy() || !AskToSave()) return;
    const std::optional<QString> path = AskOpenPath(
        FileKind::Workbook, TranslateEllipsis("Import from Qalvixcalc engineer"), WorkbookFilter());
    if (path) ImportWorkbookPath(*path);
}

bool TMainF::ImportWorkbookPath(const QString& path) {
    // The project before it, for the import's undo step; the session holds
    // the project until the import ended.
    auto before = std::make_unique<TProjectSnapshot>(Snapshot());
    if (!desk_->ImportWorkbook(path, ctx_.Settings.Workbook)) return false;
    importBefore_ = std::move(before);
    return true;
}

void TMainF::actExportXLS2Execute() {
    if (desk_->Busy()) return;
    const std::optional<QString> path = AskOpenPath(
        FileKind::Export, TranslateEllipsis("Export to Qalvixcalc engineer"), WorkbookFilter());
    if (path) desk_->ExportWorkbook(*path, ctx_.Settings.Workbook);
}

// A failure is shown and a stop said; an import becomes one undo step, an
// export has marked the document already (ProjectChanged).
void TMainF::FollowWorkbookEnd(const TOperationOutcome& outcome) {
    const std::unique_ptr<TProjectSnapshot> before = std::move(importBefore_);
    // A stop is what the user asked for: said in the status bar, no error.
    if (outcome.Session == SessionResult::Stopped) {
        SetStatus(TranslateFormat("The exchange with %s was stopped. Nothing was changed.",
                                  QDir::toNativeSeparators(outcome.Path)));
        return;
    }
    if (outcome.Failure.Failed()) {
        SetStatus(QString());
        ctx_.Prompt.Inform(FailureMessage(outcome.Failure), Translate("Error"), PromptIcon::Error);
        return;
    }
    if (!outcome.Transferred) return;
    ShowWholeProject();
    if (outcome.Command == DeskCommand::ExportWorkbook) {
        SetStatus(Translate("The project was successfully exported."));
        return;
    }
    if (before) PushStep(*before, "import workbook", QString(), true);
    // A note (cells read as empty) stays beside the success, not hidden by it.
    const QString done = Translate("The project was successfully imported.");
    const QString& note = outcome.Note;
    SetStatus(note.isEmpty() ? done : done + u' ' + note);
}

}  // namespace velkor
