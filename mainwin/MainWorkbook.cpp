// The main window's exchange with the calculator workbook: "Import from
// Qalvixcalc engineer..." and "Export to Qalvixcalc engineer...".

#include <QScopeGuard>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "mainwin/ProjectSteps.h"
#include "mainwin/WindowHost.h"
#include "prompt/Prompt.h"
#include "spreadsheet/WorkbookExchange.h"

namespace velkor {

namespace {

QString WorkbookFilter() {
    return Translate("Excel Files") + QStringLiteral(" (*.xlsx *.xlsm *.xls);;All Files (*)");
}

}  // namespace

// Runs the exchange with the window locked against other commands; a failure
// is shown and false returned.
bool TMainF::RunWorkbookCommand(const std::function<TFailure(const TWorkbookExchange&)>& command) {
    TFailure error;
    {
        SetSessionLock(true);
        const auto unlock = qScopeGuard([this] { SetSessionLock(false); });
        TWindowHost host(*this, *OperationProgress, *CancelButton);
        error = command({ctx_.Settings.Workbook, ctx_.Valves, ctx_.Codec, host});
    }
    if (!error.Failed()) return true;
    SetStatus(QString());
    ctx_.Prompt.Inform(FailureMessage(error), Translate("Error"), PromptIcon::Error);
    return false;
}

void TMainF::actImportXLSExecute() {
    if (!AskToSave()) return;
    const std::optional<QString> path = AskOpenPath(
        FileKind::Workbook, TranslateEllipsis("Import from Qalvixcalc engineer"), WorkbookFilter());
    if (path) ImportWorkbookPath(*path);
}

bool TMainF::ImportWorkbookPath(const QString& path) {
    // The project is replaced only once the workbook was read whole.
    const TProjectSnapshot before = Snapshot();
    QString note;
    if (!RunWorkbookCommand([&](const TWorkbookExchange& exchange) {
            return ImportWorkbook(exchange, path, doc_.Project(), &note);
        }))
        return false;
    doc_.ImportedFromWorkbook(path);
    ShowWholeProject();
    PushStep(before, "import workbook", QString(), true);
    // A note (cells read as empty) stays beside the success, not hidden by it.
    const QString done = Translate("The project was successfully imported.");
    SetStatus(note.isEmpty() ? done : done + u' ' + note);
    return true;
}

void TMainF::actExportXLS2Execute() {
    const std::optional<QString> path = AskOpenPath(
        FileKind::Export, TranslateEllipsis("Export to Qalvixcalc engineer"), WorkbookFilter());
    if (!path) return;
    if (!RunWorkbookCommand([&](const TWorkbookExchange& exchange) {
            return ExportWorkbook(exchange, doc_.Project(), *path);
        }))
        return;
    doc_.ExportedToWorkbook();
    FollowSaved();
    ShowWholeProject();
    SetStatus(Translate("The project was successfully exported."));
}

}  // namespace velkor
