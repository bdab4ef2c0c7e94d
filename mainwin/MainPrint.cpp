// The main window's printing: "Print..." (the project report through the
// print preview) and the hidden "Setup printer...".

#include <QScopeGuard>

#include "mainwin/MainF.h"
#include "output/PrintPreview.h"
#include "output/ProjectReport.h"
#include "project/Project.h"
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
    const QString name = ProjectName(doc_.Project(), ctx_.Codec);
    RunReport(*TiskF, ctx_.Prompt, ctx_.Settings.Margins, name, [this](TReport& report) {
        // The build gives the window turns: nothing else may start meanwhile.
        SetSessionLock(true);
        const auto unlock = qScopeGuard([this] { SetSessionLock(false); });
        BuildProjectReport(report, {doc_.Project(), ctx_.Codec, ctx_.Valves, ctx_.Units.FlowUnit},
                           this);
    });
}

void TMainF::mSetupPrinterClick() { SetupReportPrinter(*TiskF, ctx_.Prompt); }

}  // namespace velkor
