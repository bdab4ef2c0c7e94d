/*
 * Lays out the report, draws it as a PDF in memory and then saves those bytes to the target path.
 * WriteHandoverReport calls WriteReport, which has a TReportDrawing draw the cover, the branch
 * table and the records in that order. The page plan is worked out first, since each page's frame
 * needs the total. A stop asked for by the host while drawing travels as an exception from EndPage
 * up to WriteHandoverReport, which turns it into a result.
 */
#include "handover/HandoverReport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "handover/HandoverSections.h"
#include "lang/Lang.h"
#include "project/Project.h"

namespace velkor {

namespace {

constexpr int Resolution = 600;  // dots per inch of the PDF
constexpr double MmPerInch = 25.4;

QPageLayout LayoutOf(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    // Zero margins put the origin at the paper's corner.
    return QPageLayout(QPageSize(size), orientation, QMarginsF());
}

// The branch table lies across the page: its eleven columns need the width.
THandoverGeometry GeometryOf(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    // The full rectangle is already turned: A4 across gives 297 by 210 mm.
    const QSizeF mm = LayoutOf(size, orientation).fullRect(QPageLayout::Millimeter).size();
    THandoverGeometry geometry;
    geometry.Width = mm.width();
    geometry.Height = mm.height();
    return geometry;
}

// The pages in order: the first page, the branch table, one page a record.
struct TPagePlan {
    TBranchTablePlan Table;
    int TablePages = 0;
    int Records = 0;
    int Total() const { return 1 + TablePages + Records; }
};

// Needs no drawing and reads no record file, as each record counts as one page.
TPagePlan PlanOf(const THandoverInput& input, QPageSize::PageSizeId size) {
    TPagePlan plan;
    plan.Table = BranchTablePlan(GeometryOf(size, QPageLayout::Landscape));
    plan.TablePages = plan.Table.Pages(BranchCount(input.Project));
    plan.Records = static_cast<int>(input.Records.size());
    return plan;
}

// Draws one report once: page_ counts up over the whole run. It keeps a reference to the input,
// which must outlive it.
class TReportDrawing {
  public:
    TReportDrawing(const THandoverInput& input, QPageSize::PageSizeId size, TOperationHost* host)
        : input_(input),
          size_(size),
          plan_(PlanOf(input, size)),
          checks_(CheckProject(input.Project, input.Band)),
          summary_(Summarize(checks_)),
          table_(input, checks_),
          host_(host) {}

    bool Draw(QPdfWriter& writer) {
        QPainter painter;
        if (!painter.begin(&writer)) return false;
        THandoverPainter page(painter, GeometryOf(size_, QPageLayout::Portrait),
                              Resolution / MmPerInch);
        // A layout or page that fails does not stop the drawing but makes the result false.
        bool ok = true;
        DrawCoverPage(page, input_, summary_);
        EndPage(page);
        const int branches = static_cast<int>(checks_.size());
        for (int t = 0; t < plan_.TablePages; ++t) {
            // NewPage stands left of the && so that it still runs after an earlier failure.
            ok = NewPage(writer, page, QPageLayout::Landscape) && ok;
            const int first = plan_.Table.FirstRowOf(t);
            // The last page is rarely full. With 27 rows on the first table page and 28 on later
            // ones, 80 branches put row 55 first on the third page; the next would start at 83, so
            // the end is cut to 80.
            const int end = std::min(branches, plan_.Table.FirstRowOf(t + 1));
            table_.DrawPage(page, first, end, t == 0);
            EndPage(page);
        }
        for (const THandoverRecord& record : input_.Records) {
            // One record's samples at a time: read, drawn, let go.
            THandoverRecordPage figures;
            // Read before the new page is begun; the failure is kept for the caller, which sees
            // only false from Draw.
            recordFailure_ = ReadRecordPage(input_, record, figures);
            if (recordFailure_.Failed()) return false;
            ok = NewPage(writer, page, QPageLayout::Portrait) && ok;
            DrawRecordPage(page, input_, figures);
            EndPage(page);
        }
        return painter.end() && ok;
    }

    // Why a record's page could not be drawn, when that was why Draw failed.
    const TFailure& RecordFailure() const { return recordFailure_; }

  private:
    const THandoverInput& input_;
    const QPageSize::PageSizeId size_;
    const TPagePlan plan_;
    // Must stay declared before summary_ and table_: members are built in this order, and both are
    // made from the checks.
    const std::vector<TBranchCheck> checks_;
    const TCheckSummary summary_;
    TBranchTable table_;
    TOperationHost* host_;
    int page_ = 0;
    TFailure recordFailure_;

    // A layout set just before the new page applies to that page.
    bool NewPage(QPdfWriter& writer, THandoverPainter& page, QPageLayout::Orientation orientation) {
        const bool laid = writer.setPageLayout(LayoutOf(size_, orientation));
        // The geometry has to turn together with the paper, or the page would be drawn to the old
        // width and height.
        page.SetGeometry(GeometryOf(size_, orientation));
        return writer.newPage() && laid;
    }

    // Closes each page, the cover included: the page is counted first, so numbers start at 1 and
    // the percentage reaches 100 on the last one. Of 6 pages the first reports 16.
    void EndPage(THandoverPainter& page) {
        ++page_;
        page.PageFrame(input_, page_, plan_.Total());
        if (!host_) return;
        host_->ShowProgress(page_ * 100 / plan_.Total());
        host_->ProcessEvents();
        // Thrown while the PDF is still only in memory, so the target file has not been touched.
        if (host_->StopRequested()) throw OperationStopped{};
    }
};

}  // namespace

// Copies the samples out of the store, as CurrentSamples gives only pointers to them.
THandoverRecord HandoverRecordOf(const TRecordStore& store) {
    THandoverRecord record;
    record.Header = store.CurrentHeader;
    for (const TZaznamData* sample : store.CurrentSamples()) record.Samples.push_back(*sample);
    return record;
}

THandoverRecord HandoverRecordFile(const QString& path) {
    THandoverRecord record;
    record.File = path;
    return record;
}

// The British imperial system is a separate value in QLocale and so gets A4.
QPageSize::PageSizeId HandoverPageSize(const QLocale& locale) {
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                   : QPageSize::A4;
}

int HandoverPageCount(const THandoverInput& input, QPageSize::PageSizeId size) {
    return PlanOf(input, size).Total();
}

namespace {

TResult<> WriteReport(const THandoverInput& input, const QString& pdfPath, TOperationHost* host,
                      const TSaveFault& fault) {
    if (host) host->ShowStatus(TranslateEllipsis("Commissioning report"), StatusKind::Step);
    const QPageSize::PageSizeId size = HandoverPageSize();
    QByteArray pdf;
    {
        // The inner block ends the writer and the buffer before the bytes in pdf are saved.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        // The first page takes its layout from here, so it must be set before Draw begins
        // painting.
        writer.setPageLayout(LayoutOf(size, QPageLayout::Portrait));
        writer.setTitle(Translate("Commissioning report") + QStringLiteral(" \u2013 ") +
                        ProjectName(input.Project, input.Codec));
        writer.setCreator(QStringLiteral("Velkordesk"));
        TReportDrawing drawing(input, size, host);
        // A record that did not read is reported with its own failure; any other false becomes a
        // write failure on the PDF's path.
        if (!drawing.Draw(writer))
            return drawing.RecordFailure().Failed()
                       ? drawing.RecordFailure()
                       : FileFailure(FileErrorCode::WriteFailed, pdfPath,
                                     QStringLiteral("the pages cannot be drawn"));
    }
    TSafeSave save(pdfPath, fault);
    if (save.Open() && save.Write(pdf)) {
        // A stop asked for while the file was written still keeps the old one.
        if (host) {
            host->ProcessEvents();
            if (host->StopRequested()) return OperationStopped{};
        }
        if (save.Commit()) return TDone{};
    }
    // Reached when opening, writing or committing failed.
    return save.Error();
}

}  // namespace

TResult<> WriteHandoverReport(const THandoverInput& input, const QString& pdfPath,
                              TOperationHost* host, const TSaveFault& fault) {
    try {
        return WriteReport(input, pdfPath, host, fault);
    } catch (const OperationStopped& stop) {
        return stop;
    }
}

}  // namespace velkor
