// The first page of the handover report: what was checked, by whom and when,
// the overall verdict, the branches per verdict, the largest deviations and
// room for the signature.

#include <QLocale>

#include "handover/HandoverColumns.h"
#include "handover/HandoverDates.h"
#include "handover/HandoverReport.h"
#include "handover/HandoverSections.h"
#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "project/Project.h"

namespace velkor {

namespace {

// Height in millimetres of a row in the facts, the verdict counts and the deviations; each of
// these moves y on by it.
constexpr double RowHeight = 5.5;
// Branch names give way down to this, in millimetres; beyond it they are elided.
constexpr double NameRoom = 30;
const QColor Grey(0x55, 0x55, 0x55);
// For the thin lines of the tables; the title's line and the signature lines do not pass a colour.
const QColor Rule(0x99, 0x99, 0x99);

// Lays the page out from top to bottom in millimetres: a section takes the y it starts at and
// returns the y below its last row, and Draw adds the space between. It holds references to page,
// input and summary, which must outlive it.
class TCover {
  public:
    TCover(THandoverPainter& page, const THandoverInput& input, const TCheckSummary& summary)
        : page_(page),
          in_(input),
          summary_(summary),
          left_(page.Geometry().Left()),
          width_(page.Geometry().ContentWidth()) {}

    void Draw() {
        double y = page_.Geometry().ContentTop(true);
        y = Title(y);
        y = Facts(y + 4);
        y = Summary(y + 6);
        Deviations(y + 6);
        // Placed from the bottom of the page, so it does not use the y that Deviations returns and
        // stays put however many rows stand above.
        SignOff();
    }

  private:
    THandoverPainter& page_;
    const THandoverInput& in_;
    const TCheckSummary& summary_;
    const double left_, width_;

    double Title(double y) {
        page_.Text(QRectF(left_, y, width_, 10), Translate("Commissioning report"), TextSize::Title,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        // Project name and company share one row, split 60 to 40, so that a long name cannot run
        // into the company.
        page_.Text(QRectF(left_, y + 11, width_ * 0.6, 7), ProjectName(in_.Project, in_.Codec),
                   TextSize::Heading, Qt::AlignLeft | Qt::AlignVCenter);
        page_.Text(QRectF(left_ + width_ * 0.6, y + 11, width_ * 0.4, 7), in_.Company,
                   TextSize::Body, Qt::AlignRight | Qt::AlignVCenter, true, Grey);
        page_.Line(left_, y + 20, left_ + width_, y + 20, 0.5);
        return y + 20;
    }

    // The caption is passed as its untranslated key and translated here. Its box is 48 mm wide and
    // the value starts at 50, which leaves 2 mm between them; with a content width of 170 the
    // value has 120 mm.
    void Fact(double y, const char* caption, const QString& value) {
        page_.Text(QRectF(left_, y, 48, RowHeight), Translate(caption), TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        page_.Text(QRectF(left_ + 50, y, width_ - 50, RowHeight), value, TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
    }

    // Nine facts always take a row, even with an empty value. With neither client nor site the
    // section is 9 * 5.5 + 4.5 = 54 mm high, with both 65 mm.
    double Facts(double y) {
        const QString band = BandEdgeFigure(in_.Band.LowerPercent) + QStringLiteral(" % ") +
                             Translate("to") + u' ' + BandEdgeFigure(in_.Band.UpperPercent) +
                             QStringLiteral(" %");
        const struct {
            const char* Caption;
            QString Value;
            bool Optional = false;  // named only when given
        } facts[] = {
            {"Project", ProjectName(in_.Project, in_.Codec)},
            {"Last change", ReportDateText(LastChange(in_.Project, in_.Codec))},
            {"Date of the report", ReportDateTime(in_.ReportTime)},
            {"Tolerance band", band},
            {"Units",
             in_.Units.FlowUnitName() + QStringLiteral(", ") + in_.Units.PressureUnitName()},
            {"Branches", QString::number(summary_.Branches)},
            {"Records", QString::number(in_.Records.size())},
            {"Engineer", in_.Engineer},
            {"Company", in_.Company},
            {"Client", in_.Client, true},
            {"Site", in_.Site, true},
        };
        for (const auto& fact : facts) {
            // Skipped before y moves on, so a missing client or site leaves no blank row.
            if (fact.Optional && fact.Value.isEmpty()) continue;
            Fact(y, fact.Caption, fact.Value);
            y += RowHeight;
        }
        // Explains the ratio used in the tolerance band and the deviations; it lines up with the
        // values, not the captions.
        page_.Text(QRectF(left_ + 50, y, width_ - 50, 4.5),
                   Translate("Ratio: final flow in percent of the requested flow"), TextSize::Small,
                   Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        return y + 4.5;
    }

    double Summary(double y) {
        page_.Text(QRectF(left_, y, width_, 8), Translate("Summary"), TextSize::Heading,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        y += 9;
        const TVerdictLook look = LookOf(summary_.Verdict);
        const QRectF box(left_, y, width_, 13);
        page_.Fill(box, look.Tint);
        page_.Frame(box, 0.5, look.Colour);
        page_.Verdict(QRectF(left_ + 4, y, width_ - 8, 13), look, TextSize::Heading, true);
        // 13 mm of box and 4 mm of space before the table.
        y += 17;

        // The count column runs from 72 to 100 mm, and both rules of the table end at its right
        // edge.
        const double countLeft = left_ + 72;
        page_.Text(QRectF(left_, y, 70, RowHeight), Translate("Verdict"), TextSize::Small,
                   Qt::AlignLeft | Qt::AlignVCenter, true, Grey);
        page_.Text(QRectF(countLeft, y, 28, RowHeight), Translate("Branches"), TextSize::Small,
                   Qt::AlignRight | Qt::AlignVCenter, true, Grey);
        y += RowHeight;
        page_.Line(left_, y, countLeft + 28, y, 0.2, Rule);
        // Goes through the verdicts by number, so their values must run from 0 to FlowVerdictCount
        // - 1 without a gap. A verdict no branch has still gets its row, with a zero.
        for (int v = 0; v < FlowVerdictCount; ++v) {
            const auto verdict = static_cast<FlowVerdict>(v);
            page_.Verdict(QRectF(left_, y, 70, RowHeight), LookOf(verdict), TextSize::Body);
            page_.Text(QRectF(countLeft, y, 28, RowHeight),
                       QString::number(summary_.Count(verdict)), TextSize::Body,
                       Qt::AlignRight | Qt::AlignVCenter);
            y += RowHeight;
        }
        page_.Line(left_, y, countLeft + 28, y, 0.2, Rule);
        page_.Text(QRectF(left_, y, 70, RowHeight), Translate("Total"), TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        // Taken from the summary, not added up from the rows above.
        page_.Text(QRectF(countLeft, y, 28, RowHeight), QString::number(summary_.Branches),
                   TextSize::Body, Qt::AlignRight | Qt::AlignVCenter, true);
        return y + RowHeight;
    }

    // The cells of a deviation's row; the verdict is drawn as a verdict.
    std::vector<QString> DeviationCells(const TBranchCheck& check) const {
        // check.Branch counts from 0 and must be a valid index into the project's branches; the
        // first column shows it counted from 1.
        const TBranch& branch = in_.Project.Branches[static_cast<std::size_t>(check.Branch)];
        // The order must match the columns in Deviations, which pairs cell and column by index.
        // There are six cells for seven columns, since the verdict comes last and has no text
        // here.
        return {
            QString::number(check.Branch + 1),
            BranchName(branch, in_.Codec),
            in_.Units.FormatFlow(BranchValue(branch, RequestFlowField)),
            in_.Units.FormatFlow(BranchValue(branch, FinalFlowField)),
            RatioFigure(check),
            DeviationFigure(check),
        };
    }

    // Works in two passes over the same rows: the first collects every cell to measure the
    // columns, the second draws. Widths, head size and boxes must be settled in between, because
    // each depends on the one before.
    double Deviations(double y) {
        page_.Text(QRectF(left_, y, width_, 7), Translate("Largest deviations"), TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        y += 7;
        // Column: caption, share of the width, right-aligned.
        const struct {
            QString Head;
            // A share, not millimetres. The weights add up to 175, so on a width of 175 the branch
            // column's share is 30 mm, unless its need is greater.
            double Weight;
            bool Right;
        } columns[] = {
            {QStringLiteral("#"), 8, true},
            {Translate("Branch"), 30, false},
            {in_.Units.FlowCaption(Translate("Requested flow")), 24, true},
            {in_.Units.FlowCaption(Translate("Final flow")), 24, true},
            {Translate("Ratio") + QStringLiteral(" [%]"), 17, true},
            {Translate("Deviation") + QStringLiteral(" [%]"), 20, true},
            {Translate("Verdict"), 52, false},
        };
        // The verdict must stay the last column: the drawing loop stops before this index.
        constexpr int VerdictColumn = int(std::size(columns)) - 1;
        const double gap = 2.5;
        // Numbers and verdicts whole, the names giving way.
        std::vector<QStringList> texts(std::size(columns));
        // Keeps the number column at least four digits wide, whatever numbers are listed.
        texts[0] << QStringLiteral("0000");
        for (const TBranchCheck& check : summary_.LargestDeviations) {
            const std::vector<QString> cells = DeviationCells(check);
            for (std::size_t c = 0; c < cells.size(); ++c) texts[c] << cells[c];
        }
        std::vector<TColumnNeed> needs;
        for (int c = 0; c < int(std::size(columns)); ++c) {
            // Measured over all possible verdicts, not those listed, so this column's need does
            // not change with the data.
            double need = c == VerdictColumn
                              ? WidestVerdict(page_, TextSize::Body)
                              : WidestText(page_, texts[std::size_t(c)], TextSize::Body);
            // The cap comes before the head's words are considered, so a long word in the head can
            // still widen the column. A name of 45 mm counts as 30.
            if (c == 1) need = std::min(need, NameRoom);  // a name may be elided
            need = std::max(need, WidestHeadWord(page_, columns[c].Head));
            // The gap is added to the need here and taken off again in box, so a need of 12 mm
            // makes a column of at least 14.5 with 12 for the text, as long as the needs fit the
            // page.
            needs.push_back({columns[c].Weight, need + gap});
        }
        const std::vector<double> widths = FitColumns(needs, width_);
        // The left edge is the sum of the widths before the column: with widths of 10.5 and 32.5,
        // column 2 starts 43 mm from the left margin. The gap stays free on the right of each box,
        // so a right-aligned number does not touch the text after it.
        const auto box = [&](int c, double top, double height) {
            double x = left_;
            for (int i = 0; i < c; ++i) x += widths[std::size_t(i)];
            return QRectF(x, top, widths[std::size_t(c)] - gap, height);
        };
        std::vector<std::pair<QRectF, QString>> heads;
        heads.reserve(std::size(columns));
        for (int c = 0; c < int(std::size(columns)); ++c)
            heads.emplace_back(box(c, y, 8), columns[c].Head);
        // One size for all heads together, so they look alike even if only one of them is tight.
        const double points = page_.HeadPoints(heads, TextSize::Small);
        for (std::size_t c = 0; c < heads.size(); ++c)
            page_.HeadText(heads[c].first, heads[c].second, points,
                           columns[c].Right ? Qt::AlignRight : Qt::AlignLeft);
        y += 8.5;
        page_.Line(left_, y, left_ + width_, y, 0.2, Rule);
        // The heads are drawn in this case too, with a single row below them.
        if (summary_.LargestDeviations.empty()) {
            page_.Text(QRectF(left_, y, width_, RowHeight), Translate("None"), TextSize::Body,
                       Qt::AlignLeft | Qt::AlignVCenter);
            return y + RowHeight;
        }
        for (const TBranchCheck& check : summary_.LargestDeviations) {
            const std::vector<QString> cells = DeviationCells(check);
            for (int c = 0; c < VerdictColumn; ++c)
                page_.Text(box(c, y, RowHeight), cells[std::size_t(c)], TextSize::Body,
                           (columns[c].Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            page_.Verdict(box(VerdictColumn, y, RowHeight), LookOf(check.Verdict), TextSize::Body);
            y += RowHeight;
        }
        return y;
    }

    void SignOff() {
        // All positions here are counted upwards from the end of the content area, the signature
        // line lying 10 mm above it.
        const double bottom = page_.Geometry().ContentBottom() - 4;
        // Two equal fields with 10 mm between them: a width of 170 gives 80 each, the date
        // starting at 90.
        const double half = (width_ - 10) / 2;
        const double line = bottom - 6;
        // Name and company take the rows from 16 to 5 mm above the line; the 5 mm below them stay
        // free.
        page_.Text(QRectF(left_, line - 16, half, RowHeight), in_.Engineer, TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        page_.Text(QRectF(left_, line - 16 + RowHeight, half, RowHeight), in_.Company,
                   TextSize::Small, Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        // Both pairs deduce to a double and a const char pointer; the braced list needs them to be
        // of one type.
        for (const auto& [x, caption] :
             {std::pair{left_, "Signature"}, std::pair{left_ + half + 10, "Date"}}) {
            page_.Line(x, line, x + half, line, 0.3);
            page_.Text(QRectF(x, line + 0.5, half, 5), Translate(caption), TextSize::Small,
                       Qt::AlignLeft | Qt::AlignTop, false, Grey);
        }
    }
};

}  // namespace

// The drawing object lives only for this statement, so the references it holds stay valid
// throughout.
void DrawCoverPage(THandoverPainter& page, const THandoverInput& input,
                   const TCheckSummary& summary) {
    TCover(page, input, summary).Draw();
}

}  // namespace velkor
