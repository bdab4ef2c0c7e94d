// Printing from the records window: each chart page prints its chart as
// shown, the table page prints the table as a report through the preview.

#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>

#include "Lang.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "RecordTableModel.h"
#include "Records.h"
#include "RecordsReport.h"
#include "RecordsWindow.h"

namespace velkor {

namespace {

// The window's own printer for charts: its set-up keeps the choice (printer,
// file, orientation) from one chart print to the next.
class TChartPrinter : public QObject {
  public:
    explicit TChartPrinter(QObject* window) : QObject(window) {}
    QPrinter Printer{QPrinter::HighResolution};
};

QPrinter& ChartPrinter(QObject* window) {
    for (QObject* child : window->children())
        if (auto* holder = dynamic_cast<TChartPrinter*>(child)) return holder->Printer;
    return (new TChartPrinter(window))->Printer;
}

// The program's print preview, created with the window that owns this one;
// a records window on its own makes its own.
TTiskF& ReportPreview(QWidget* window) {
    for (QWidget* owner = window; owner; owner = owner->parentWidget())
        if (auto* preview = owner->findChild<TTiskF*>(QString(), Qt::FindDirectChildrenOnly))
            return *preview;
    return *new TTiskF(window);
}

// The chart as shown, scaled to the whole page keeping its proportions.
bool DrawChart(TRecordChart& chart, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QRect page = painter.viewport();
    QRect target(QPoint(), chart.viewport()->size().scaled(page.size(), Qt::KeepAspectRatio));
    target.moveCenter(page.center());
    chart.render(&painter, target, chart.viewport()->rect(), Qt::IgnoreAspectRatio);
    return painter.end();
}

void PrintChart(TRecordChart& chart, QPrinter& printer, TPrompt& prompt) {
    if (!prompt.SetupPrinter(printer, TranslateEllipsis("Setup printer"))) return;
    // The page is the chart's: no margins, whatever the settings say.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    if (!PrintOn(printer, [&](QPagedPaintDevice& device) { return DrawChart(chart, device); }))
        prompt.Inform(Translate("Print error"), Translate("Error"), PromptIcon::Error);
}

}  // namespace

void TRecordsF::diaPrintPClick() { PrintChart(*ChartP, ChartPrinter(this), ctx_.Prompt); }

void TRecordsF::diaPrintFClick() { PrintChart(*ChartF, ChartPrinter(this), ctx_.Prompt); }

void TRecordsF::Printtableofrecords1Click() {
    TTiskF& preview = ReportPreview(this);
    const QString name = ctx_.Store.CurrentHeader.Description;
    RunReport(preview, ctx_.Prompt, preview.PageMargins(), name, [this](TReport& report) {
        // The build gives the window turns: nothing else may start meanwhile.
        menuBar()->setEnabled(false);
        centralWidget()->setEnabled(false);
        const auto unlock = qScopeGuard([this] {
            menuBar()->setEnabled(true);
            centralWidget()->setEnabled(true);
        });
        BuildRecordsReport(report, ctx_.Store.CurrentHeader, table_->Table(), this);
    });
}

}  // namespace velkor
