// Printing from the records window: each chart page prints its chart as
// shown, the table page prints the table as a report through the preview.

#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <functional>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "output/PrintPreview.h"
#include "prompt/Prompt.h"
#include "records/Records.h"
#include "records/RecordsReport.h"
#include "recordswin/RecordTableModel.h"
#include "recordswin/RecordsWindow.h"
#include "session/DeskSession.h"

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

// Where the chart's ink lies in its view: a title, an axis label or the last
// date label may stand anywhere, so the rendered chart is looked at.
QRect InkBox(TRecordChart& chart) {
    const QSize size = chart.viewport()->size();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        chart.render(&painter, QRectF(QPointF(), size), chart.viewport()->rect());
    }
    const QRgb white = qRgb(255, 255, 255);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != white) ink |= QRect(x, y, 1, 1);
    }
    return ink.isEmpty() ? chart.viewport()->rect() : ink;
}

// The chart as shown, as large as fits between the margins keeping its
// proportions, its ink centred there.
bool DrawChart(TRecordChart& chart, QPagedPaintDevice& device) {
    const QRect ink = InkBox(chart);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QRect area = painter.viewport();
    QRectF target(QPointF(), QSizeF(ink.size()).scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(QRectF(area).center());
    chart.render(&painter, target, ink, Qt::IgnoreAspectRatio);
    return painter.end();
}

// The settings' margins, each at least what the printer cannot print on.
void SetChartMargins(QPrinter& printer, const TPageMargins& margins) {
    printer.setFullPage(false);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const QMarginsF wanted(std::max<double>(margins.Left, least.left()),
                           std::max<double>(margins.Top, least.top()),
                           std::max<double>(margins.Right, least.right()),
                           std::max<double>(margins.Bottom, least.bottom()));
    printer.setPageMargins(wanted, QPageLayout::Millimeter);
}

void PrintChart(TRecordChart& chart, QPrinter& printer, TPrompt& prompt,
                const TPageMargins& margins) {
    if (!prompt.SetupPrinter(printer, TranslateEllipsis("Setup printer"))) return;
    SetChartMargins(printer, margins);
    if (!PrintOn(printer, [&](QPagedPaintDevice& device) { return DrawChart(chart, device); }))
        prompt.Inform(Translate("Print error"), Translate("Error"), PromptIcon::Error);
}

// The window's status bar alone: a build on the window's thread gives no turns.
class TStatusOnly : public TOperationHost {
  public:
    explicit TStatusOnly(std::function<void(const QString&)> show) : show_(std::move(show)) {}
    void ShowStatus(const QString& text, StatusKind) override { show_(text); }

  private:
    std::function<void(const QString&)> show_;
};

}  // namespace

void TRecordsF::SetPreview(TTiskF& preview) { preview_ = &preview; }

TTiskF& TRecordsF::ReportPreview() {
    if (!preview_) preview_ = new TTiskF(this);
    return *preview_;
}

void TRecordsF::diaPrintPClick() {
    PrintChart(*ChartP, ChartPrinter(this), ctx_.Prompt, ReportPreview().PageMargins());
}

void TRecordsF::diaPrintFClick() {
    PrintChart(*ChartF, ChartPrinter(this), ctx_.Prompt, ReportPreview().PageMargins());
}

void TRecordsF::Printtableofrecords1Click() {
    TTiskF& preview = ReportPreview();
    const QString name = ctx_.Store.CurrentHeader.Description;
    // Without a session (a window that only shows a store) the build runs
    // here, saying its pages but taking no turns.
    if (!ctx_.Session) {
        RunReport(preview, ctx_.Prompt, preview.PageMargins(), name, [this](TReport& report) {
            TStatusOnly status([this](const QString& text) { SetStatus(text); });
            BuildRecordsReport(report, ctx_.Store.CurrentHeader, table_->Table(), &status);
        });
        return;
    }
    if (ctx_.Session->Busy() || !PrepareReport(preview, ctx_.Prompt, name)) return;
    // Built on the session's worker; a stop shows no preview.
    ctx_.Session->RecordsReport(table_->Table(), [this](const TResult<TReport>& built) {
        if (built.Failed()) {
            ctx_.Prompt.Inform(FailureMessage(built.Failure()), Translate("Error"),
                               PromptIcon::Error);
            return;
        }
        if (!built.Ok()) return;
        TTiskF& shown = ReportPreview();
        shown.Report() = built.Value();
        ShowReport(shown, ctx_.Prompt, shown.PageMargins());
    });
}

}  // namespace velkor
