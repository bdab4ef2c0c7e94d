// File > Commissioning report...: the records to include, the PDF's name,
// then the handover report of the project as the window shows it, drawn on
// the session's worker.

#include <QDir>
#include <QFileInfo>

#include "handover/HandoverReport.h"
#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"
#include "session/OutputGuard.h"

namespace velkor {

namespace {

QString PdfFilter() { return FileFilter("PDF files", QStringLiteral("*.pdf")); }

// Beside the project file, named after it; for a project from the instrument
// the project's name in the current folder.
QString SuggestedReportName(const TProjectDocument& document, const QString& projectName) {
    if (!document.HasFile && !projectName.trimmed().isEmpty())
        return SafeFileName(projectName.trimmed()) + QStringLiteral(".pdf");
    const QFileInfo file(SuggestedFileName(document));
    return QDir(file.path()).filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

}  // namespace

bool TMainF::ChooseHandoverRecords(std::vector<THandoverRecord>& records) {
    const QString folder =
        doc_.HasFile ? QFileInfo(doc_.DocumentName).absolutePath() : QDir::currentPath();
    // The instrument's records as read, though a record file opened since
    // took the samples' place in the store.
    std::vector<TReportRecordChoice> choices =
        ReportRecordChoices(folder, desk_->InstrumentRecords());
    // Nothing to choose from: straight on to the file's name.
    if (choices.empty()) return true;
    if (!Dialogs().PickReportRecords || !Dialogs().PickReportRecords(choices)) return false;
    for (TReportRecordChoice& choice : choices)
        if (choice.Checked && choice.Problem.isEmpty()) records.push_back(std::move(choice.Record));
    return true;
}

void TMainF::actHandoverExecute() {
    if (doc_.Untitled || desk_->Busy() || !FinishPageEdits()) return;
    THandoverOptions options;
    if (!ChooseHandoverRecords(options.Records)) return;
    std::optional<QString> path = AskSavePath(
        FileKind::Report, TranslateEllipsis("Commissioning report"),
        SuggestedReportName(doc_, ProjectName(doc_.Project(), ctx_.Codec)), PdfFilter());
    if (!path || path->isEmpty()) return;
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".pdf");
    QStringList inputs;
    if (doc_.HasFile) inputs << doc_.DocumentName;
    for (const THandoverRecord& record : options.Records) inputs << record.File;
    if (RefuseOverwritingInput(ctx_.Prompt, QString(ProgramTitle), *path, inputs)) return;

    options.Units = ctx_.Units;
    options.Band = Band();
    options.Engineer = ctx_.Settings.Commissioning.Engineer;
    options.Company = ctx_.Settings.Commissioning.Company;
    options.Client = ctx_.Settings.Commissioning.Client;
    options.Site = ctx_.Settings.Commissioning.Site;
    options.Fault = HandoverFault;
    // The report is drawn from the project as it is now; a stop was said by the session.
    desk_->WriteHandoverReport(
        *path, std::move(options), [this, path = *path](const TResult<>& end) {
            if (end.Ok())
                SetStatus(TranslateFormat("Report saved: %s", QDir::toNativeSeparators(path)));
            else if (end.Failed()) {
                // The status bar still says what was running.
                SetStatus(Translate("Cannot save the report"));
                ctx_.Prompt.Inform(FailureMessage(end.Failure()),
                                   Translate("Cannot save the report"), PromptIcon::Error);
            }
        });
}

}  // namespace velkor
