// The main window's printing: "Print..." (the project report through the
// print preview) and the hidden "Setup printer...".

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "output/PrintPreview.h"
#include "output/ProjectReport.h"
#include "project/Project.h"
#include "prompt/Prompt.h"
#include "recordswin/RecordsWindow.h"
#include "units/Units.h"

namespace velkor {

void TMainF::RegisterPrintCommands() {
    // Created once with the window and reused for every report.
    TiskF = new TTiskF(this);
    TiskF->PageMargins = [this] { return ctx_.Settings.Margins; };
    // The records window prints its table through the same preview.
    if (recordsWindow_) recordsWindow_->SetPreview(*TiskF);
}

void TMainF::CmProjektPrint() {
    if (desk_->Busy()) return;
    if (!PrepareReport(*TiskF, ctx_.Prompt, ProjectName(doc_.Project(), ctx_.Codec))) return;
    // Built on the session's worker from the project as it is now; a stop
    // shows no preview.
    desk_->ProjectReport(ctx_.Units.FlowUnit, [this](const TResult<TReport>& built) {
        if (built.Failed()) {
            ctx_.Prompt.Inform(FailureMessage(built.Failure()), Translate("Error"),
                               PromptIcon::Error);
            return;
        }
        if (!built.Ok()) return;
        TiskF->Report() = built.Value();
        ShowReport(*TiskF, ctx_.Prompt, ctx_.Settings.Margins);
    });
}

void TMainF::mSetupPrinterClick() { SetupReportPrinter(*TiskF, ctx_.Prompt); }

}  // namespace velkor
