// A record's page of the handover report: where and how it was measured, the
// lowest, mean and highest pressure and flow, and both over time as charts;
// where the record names a branch, its mean flow against that branch's
// design flow.

#include <QPainter>
#include <algorithm>
#include <optional>

#include "handover/ChartPainter.h"
#include "handover/HandoverColumns.h"
#include "handover/HandoverDates.h"
#include "handover/HandoverReport.h"
#include "handover/HandoverSections.h"
#include "lang/FillFormat.h"
#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "project/Project.h"
#include "records/RecordFile.h"
#include "units/Units.h"

namespace velkor {

namespace {

// In millimetres, like all positions on this page until Rect scales them.
constexpr double RowHeight = 5.5;
// Columns a chart's line keeps: about twice the dots a page's chart is wide.
constexpr int SeriesColumns = 4096;
const QColor Grey(0x55, 0x55, 0x55);
const QColor Rule(0x99, 0x99, 0x99);

// The first branch named as the record is described; nothing for none.
std::optional<int> BranchNamed(const THandoverInput& input, const QString& description) {
    const QString name = description.trimmed();
    // A record without a description must not match a branch without a name. Names are compared
    // trimmed on both sides, but with upper and lower case kept distinct.
    if (name.isEmpty()) return std::nullopt;
    const int count = BranchCount(input.Project);
    for (int b = 0; b < count; ++b)
        if (BranchName(input.Project.Branches[std::size_t(b)], input.Codec).trimmed() == name)
            return b;
    return std::nullopt;
}

// The branch judged as if the record's mean flow were its final flow.
std::optional<TBranchCheck> MeanFlowCheck(const THandoverInput& input, const TZaznam& header,
                                          const TRecordSeries& series) {
    const std::optional<int> index = BranchNamed(input, header.Description);
    if (!index) return std::nullopt;
    // A copy, so that the flow set below stays out of the project, whose own final flow is left as
    // it was.
    TBranch branch = input.Project.Branches[std::size_t(*index)];
    // A record that has no mean flow passes NoValue on, so CheckBranch still gives a verdict for
    // the branch.
    SetBranchValue(branch, FinalFlowField, series.Flow.Mean.value_or(NoValue));
    return CheckBranch(branch, *index, input.Band);
}

// Lays out one record's page from top to bottom. Each section takes the height at which it starts,
// in millimetres, and returns the one below its last row, so a section that is left out or grows
// moves all that follows. The page, input and record are held by reference, and the left edge and
// width are read once at construction, so the painter's geometry must be set before.
class TRecordPage {
  public:
    TRecordPage(THandoverPainter& page, const THandoverInput& input,
                const THandoverRecordPage& record)
        : page_(page),
          in_(input),
          record_(record),
          series_(record.Series),
          left_(page.Geometry().Left()),
          width_(page.Geometry().ContentWidth()) {}

    void Draw() {
        // A record's page is laid out as a later page, with room for the running head.
        double y = page_.Geometry().ContentTop(false);
        page_.Text(QRectF(left_, y, width_, 8),
                   TranslateColon("Record") + record_.Header.Description, TextSize::Heading,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        y = Header(y + 10);
        // Without samples there is nothing to average or plot, so the page ends after the facts
        // with a rule and a note.
        if (series_.Samples == 0) {
            page_.Line(left_, y + 4, left_ + width_, y + 4, 0.2, Rule);
            page_.Text(QRectF(left_, y + 6, width_, 8), Translate("The record holds no samples"),
                       TextSize::Body, Qt::AlignLeft | Qt::AlignVCenter, true);
            return;
        }
        y = Statistics(y + 4);
        if (record_.Branch) y = BranchVerdict(y + 2);
        const double bottom = page_.Geometry().ContentBottom();
        // The two charts share what is left above the footer. The 6 mm are 4 above the first chart
        // and 2 between them: with y at 100 and the bottom at 274, each is 84 high, the first from
        // 104 to 188 and the second from 190 to 274.
        const double chartHeight = (bottom - y - 6) / 2;
        Chart(y + 4, chartHeight, "Pressure chart",
              in_.Units.PressureCaption(Translate("Pressure")), series_.Pressure,
              QColor(0x1f, 0x4e, 0x8c));
        Chart(y + 6 + chartHeight, chartHeight, "Flow chart",
              in_.Units.FlowCaption(Translate("Flow")), series_.Flow, QColor(0x0e, 0x6e, 0x5c));
    }

  private:
    THandoverPainter& page_;
    const THandoverInput& in_;
    const THandoverRecordPage& record_;
    const TRecordSeries& series_;
    const double left_, width_;

    // A caption and its value; captions take what the widest of their
    // column needs, in every language.
    void Fact(double x, double y, double width, double captionWidth, const char* caption,
              const QString& value) {
        page_.Text(QRectF(x, y, captionWidth, RowHeight), Translate(caption), TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        // The 1 mm between caption and value also enters the width that Header reserves for the
        // right column; both must change together.
        page_.Text(QRectF(x + captionWidth + 1, y, width - captionWidth - 1, RowHeight), value,
                   TextSize::Body, Qt::AlignLeft | Qt::AlignVCenter, true);
    }

    QString SampleCount() const {
        QString count = QString::number(series_.Samples);
        // With no gaps the bare number is enough; otherwise the text names both counts, such as
        // 520 samples with 3 of them lacking a value.
        if (series_.WithoutValue == 0) return count;
        return FillFormat(FillFormat(Translate("%s samples, %s without a value"), count),
                          QString::number(series_.WithoutValue));
    }

    QString BranchText() const {
        if (!record_.Branch) return {};
        const int b = record_.Branch->Branch;
        // The index counts from zero, the printed number from one: index 4 reads as 5, followed by
        // the branch's name.
        return QString::number(b + 1) + u' ' +
               BranchName(in_.Project.Branches[std::size_t(b)], in_.Codec);
    }

    QString RequestedFlow() const {
        if (!record_.Branch) return {};
        // Read from the project itself; the copy that MeanFlowCheck judged differed only in its
        // final flow.
        const TBranch& branch = in_.Project.Branches[std::size_t(record_.Branch->Branch)];
        return in_.Units.FormatFlow(BranchValue(branch, RequestFlowField)) + u' ' +
               in_.Units.FlowUnitName();
    }

    double Header(double y) {
        const TZaznam& h = record_.Header;
        QString medium = MediumName(h.Medium_Index);
        // Only these two media are printed with a concentration.
        if (h.Medium_Index == 1 || h.Medium_Index == 2)
            medium += u' ' + QString::number(h.Concentration) + QStringLiteral(" %");
        // The order matters: the first five facts fill the left column, the rest the right one,
        // and the two about the branch come last so that they can be dropped by shortening the
        // count.
        const struct {
            const char* Caption;
            QString Value;
        } facts[] = {
            {"Valve manufacturer", h.Valve_Manufacturer},
            {"Valve type", h.Valve_Type},
            {"Presetting", h.Presetting},
            {"Medium", medium},
            {"Temperature", QString::number(h.Temperature) + QStringLiteral(" \u00b0C")},
            {"First sample", ReportSampleTime(series_.First)},
            {"Last sample", ReportSampleTime(series_.Last)},
            {"Branch", BranchText()},
            {"Requested flow", RequestedFlow()},
        };
        const int leftRows = 5;
        // Nine facts with a branch, five on the left and four on the right; seven without one,
        // which leaves two on the right.
        const int rows = int(std::size(facts)) - (record_.Branch ? 0 : 2);
        // The number of samples is drawn below the left column with the same caption width, so its
        // caption has to be measured along with the others.
        QStringList captions[2] = {{Translate("Number of samples")}, {}};
        for (int i = 0; i < rows; ++i) captions[i >= leftRows] << Translate(facts[i].Caption);
        QStringList rightValues;
        for (int i = leftRows; i < rows; ++i) rightValues << facts[i].Value;
        const double captionWidths[2] = {WidestText(page_, captions[0], TextSize::Body),
                                         WidestText(page_, captions[1], TextSize::Body)};
        // The right column as wide as its facts need, the left one the rest.
        const double rightNeed =
            captionWidths[1] + 1 + WidestText(page_, rightValues, TextSize::Body, true);
        // On a content width of 175 mm the split stays between 78.75 and 105. A right column
        // needing 90 puts it at 85; one needing 60 would give 115 and is held at 105; one needing
        // 120 would give 55 and is held at 78.75, where Text elides what is too long.
        const double split = std::clamp(width_ - rightNeed, width_ * 0.45, width_ * 0.6);
        for (int i = 0; i < rows; ++i) {
            const bool second = i >= leftRows;
            // The left column gives up 4 mm at its end, so that a long value does not touch the
            // right column's captions.
            Fact(left_ + (second ? split : 0), y + (second ? i - leftRows : i) * RowHeight,
                 second ? width_ - split : split - 4, captionWidths[second], facts[i].Caption,
                 facts[i].Value);
        }
        // The count across the page: it may say how many have no value.
        Fact(left_, y + leftRows * RowHeight, width_, captionWidths[0], "Number of samples",
             SampleCount());
        // Six rows whether or not there is a branch, since the left column is the longer one: 33
        // mm in all.
        return y + (leftRows + 1) * RowHeight;
    }

    double Statistics(double y) {
        // At 175 mm this leaves three columns of about 38.3 mm. Their texts are right-aligned in 2
        // mm less, which keeps neighbouring figures apart.
        const double captionWidth = 60, column = (width_ - captionWidth) / 3;
        const char* heads[] = {"Minimum", "Mean", "Maximum"};
        for (int c = 0; c < 3; ++c)
            page_.Text(QRectF(left_ + captionWidth + c * column, y, column - 2, RowHeight),
                       Translate(heads[c]), TextSize::Small, Qt::AlignRight | Qt::AlignVCenter,
                       true, Grey);
        y += RowHeight;
        page_.Line(left_, y, left_ + width_, y, 0.2, Rule);
        // Captures y by reference and moves it down a row on each call, so the order of the calls
        // is the order on the page. The formatter is passed in because pressure and flow are
        // written differently.
        const auto row = [&](const QString& caption, const TQuantitySeries& series, auto format) {
            page_.Text(QRectF(left_, y, captionWidth, RowHeight), caption, TextSize::Body,
                       Qt::AlignLeft | Qt::AlignVCenter);
            // A quantity without a value leaves its cell blank instead of showing a zero that was
            // never measured.
            const std::optional<double> values[] = {series.Min, series.Mean, series.Max};
            for (int c = 0; c < 3; ++c)
                page_.Text(QRectF(left_ + captionWidth + c * column, y, column - 2, RowHeight),
                           values[c] ? format(*values[c]) : QString(), TextSize::Body,
                           Qt::AlignRight | Qt::AlignVCenter, true);
            y += RowHeight;
        };
        row(in_.Units.PressureCaption(Translate("Pressure")), series_.Pressure,
            [&](double v) { return in_.Units.FormatPressure(v); });
        row(in_.Units.FlowCaption(Translate("Flow")), series_.Flow,
            [&](double v) { return in_.Units.FormatFlow(v); });
        page_.Line(left_, y, left_ + width_, y, 0.2, Rule);
        return y;
    }

    // The mean flow in percent of the branch's design flow, with its verdict.
    double BranchVerdict(double y) {
        // Draw calls this only when the record has a branch; the optional is read here without a
        // further test.
        const TBranchCheck& check = *record_.Branch;
        const QString ratio = RatioFigure(check);
        // Without a ratio the whole figure stays empty, so no lone percent sign or brackets are
        // printed beside the verdict.
        const QString figure = ratio.isEmpty() ? QString()
                                               : ratio + QStringLiteral(" % (") +
                                                     DeviationFigure(check) + QStringLiteral(" %)");
        // Each part as wide as it is, in any language: none is ever cut. A
        // long caption leaves the figure and the verdict a line of their own.
        const QString caption = Translate("Mean flow in percent of the requested flow");
        const TVerdictLook look = LookOf(check.Verdict);
        const double captionWidth = WidestText(page_, {caption}, TextSize::Body);
        const double figureWidth = WidestText(page_, {figure}, TextSize::Body, true);
        const double verdictWidth = THandoverPainter::VerdictSymbolWidth(TextSize::Body) +
                                    WidestText(page_, {look.Text}, TextSize::Body, true);
        page_.Text(QRectF(left_, y, captionWidth, RowHeight), caption, TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        double x = left_ + captionWidth + 2;
        // With the content from 20 to 195 mm, a caption of 110 puts x at 132. A figure of 30, the
        // gap of 4 and a verdict of 35 would end at 201, so both move to the next line.
        if (x + figureWidth + 4 + verdictWidth > left_ + width_) {
            x = left_;
            y += RowHeight;
        }
        page_.Text(QRectF(x, y, figureWidth, RowHeight), figure, TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        x += figureWidth + 4;
        page_.Verdict(QRectF(x, y, left_ + width_ - x, RowHeight), look, TextSize::Body, true);
        // Counts from the line the verdict ended on; where it wrapped, the charts get
        // correspondingly less height.
        return y + RowHeight;
    }

    void Chart(double y, double height, const char* title, const QString& caption,
               const TQuantitySeries& series, const QColor& colour) {
        TChart chart;
        chart.Title = Translate(title);
        chart.YCaption = caption;
        // One flag picks both the caption and the kind of axis, so the two cannot disagree.
        chart.XCaption = Translate(series_.Clock ? "Time" : "Sample");
        chart.TimeAxis = series_.Clock;
        chart.Lines = series.Lines;
        chart.Colour = colour;
        QPainter& painter = page_.Painter();
        // The painter still has the font of the last text drawn, so the chart's font is set before
        // DrawChart runs. The box goes over in device dots, with the scale beside it.
        painter.setFont(page_.Font(TextSize::Small));
        DrawChart(painter, page_.Rect(left_, y, width_, height), page_.DotsPerMm(), chart);
    }
};

}  // namespace

// Fills the page from the record's file, or from the samples it carries when no file is named.
// Both ways use the same unit factors and column limit, so the source makes no difference to the
// drawing.
TFailure ReadRecordPage(const THandoverInput& input, const THandoverRecord& record,
                        THandoverRecordPage& page) {
    const double pressureFactor = PressureFactor(input.Units.PressureUnit);
    const double flowFactor = FlowFactor(input.Units.FlowUnit);
    if (record.File.isEmpty()) {
        page.Header = record.Header;
        page.Series = RecordSeriesOf(record.Samples, pressureFactor, flowFactor, SeriesColumns);
    } else {
        TRecordStore store;
        // A failed read returns before the page is touched, so the caller's page keeps its former
        // contents.
        if (TFailure read = ReadRecordFile(store, record.File); read.Failed()) return read;
        page.Header = store.CurrentHeader;
        page.Series = RecordSeriesOf(store.Samples(), pressureFactor, flowFactor, SeriesColumns);
    }
    // Comes last, as it needs the header's description to find the branch and the series' mean
    // flow to judge it. Where no branch matches, Branch is empty and the page leaves out the
    // verdict and the branch's facts.
    page.Branch = MeanFlowCheck(input, page.Header, page.Series);
    return {};
}

void DrawRecordPage(THandoverPainter& page, const THandoverInput& input,
                    const THandoverRecordPage& record) {
    // The temporary holds only references and is gone after this call. ReadRecordPage must have
    // filled the record before, since nothing is read from a file here.
    TRecordPage(page, input, record).Draw();
}

}  // namespace velkor
