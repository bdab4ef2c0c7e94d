// The main window's exchange with the calculator workbook: "Import from
// Qalvixcalc engineer..." and "Export to Qalvixcalc engineer...". Both run
// on the session's worker; the window follows their end.

#include <QDir>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"

namespace velkor {

namespace {

QString WorkbookFilter() {
    return Translate("Excel Files") + QStringLiteral(" (*.xlsx *.xlsm *.xls);;All Files (*)");
}

}  // namespace

void TMainF::actImportXLSExecute() {
    if (desk_->Busy()) return;
    AskToSaveThen([this] {
        const std::optional<QString> path =
            AskOpenPath(FileKind::Workbook, TranslateEllipsis("Import from Qalvixcalc engineer"),
                        WorkbookFilter());
        if (path) ImportWorkbookPath(*path);
    });
}

bool TMainF::ImportWorkbookPath(const QString& path) {
    // The session makes the import one undo step.
    return desk_->ImportWorkbook(
        path, ctx_.Settings.Workbook, [this, path](const TResult<TWorkbookImport>& imported) {
            if (!FollowWorkbookEnd(imported, path)) return;
            // A note (cells read as empty) stays beside the success.
            const QString done = Translate("The project was successfully imported.");
            const QString& note = imported->Note;
            SetStatus(note.isEmpty() ? done : done + u' ' + note);
        });
}

void TMainF::actExportXLS2Execute() {
    if (desk_->Busy()) return;
    const std::optional<QString> path = AskOpenPath(
        FileKind::Export, TranslateEllipsis("Export to Qalvixcalc engineer"), WorkbookFilter());
    if (!path) return;
    desk_->ExportWorkbook(*path, ctx_.Settings.Workbook,
                          [this, path = *path](const TResult<>& end) {
                              if (FollowWorkbookEnd(end, path))
                                  SetStatus(Translate("The project was successfully exported."));
                          });
}

// A failure is shown and a stop said; true for an exchange that succeeded,
// with the whole project shown. An import is one undo step already, an
// export has marked the document (ProjectChanged).
template <typename R>
bool TMainF::FollowWorkbookEnd(const TResult<R>& end, const QString& path) {
    // A stop is what the user asked for: said in the status bar, no error.
    if (end.Stopped()) {
        SetStatus(TranslateFormat("The exchange with %s was stopped. Nothing was changed.",
                                  QDir::toNativeSeparators(path)));
        return false;
    }
    if (end.Failed()) {
        SetStatus(QString());
        ctx_.Prompt.Inform(FailureMessage(end.Failure()), Translate("Error"), PromptIcon::Error);
        return false;
    }
    ShowWholeProject();
    return true;
}

}  // namespace velkor
