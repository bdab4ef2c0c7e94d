// The branch table of the handover report: one line a branch, numbers right-
// aligned in the user's units, names elided to their column, the column heads
// on every page and no row split between pages. Numbers and verdicts are
// never cut: their columns are as wide as the widest of them in the report.

#include <algorithm>
#include <array>

#include "handover/HandoverColumns.h"
#include "handover/HandoverReport.h"
#include "handover/HandoverSections.h"
#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "project/Project.h"

namespace velkor {

namespace {

// Heights and padding are in millimetres. BranchTablePlan counts rows with the same figures
// DrawPage moves down by, so a change here reaches both.
constexpr double SectionHeading = 9;
constexpr double HeadHeight = 11;
constexpr double RowHeight = 4.8;
constexpr double Padding = 1.2;
// Names give way down to this, in millimetres; beyond it they are elided.
constexpr double NameRoom = 22;
const QColor Grey(0x55, 0x55, 0x55);
const QColor Zebra(0xf1, 0xf3, 0xf5);

struct TColumn {
    QString Head;
    double Weight;
    bool Right;  // numbers
};

// The order is shared with the entries of Columns and the cells of Cells. Verdict must stay last
// before ColumnCount, since loops over the text cells stop at it.
enum Column {
    Number,
    Name,
    Valve,
    PresetBefore,
    PresetAfter,
    Requested,
    Initial,
    Final,
    Pressure,
    Ratio,
    Verdict,
    ColumnCount
};

// Built from the units and the current language at each call; FitColumns and DrawPage must see the
// same heads for the widths to suit them.
std::array<TColumn, ColumnCount> Columns(const TUnits& units) {
    return {{
        {QStringLiteral("#"), 8, true},
        {Translate("Branch"), 30, false},
        {Translate("Valve"), 40, false},
        {Translate("Initial presetting"), 21, true},
        {Translate("Final presetting"), 21, true},
        {units.FlowCaption(Translate("Requested flow")), 20, true},
        {units.FlowCaption(Translate("Initial flow")), 20, true},
        {units.FlowCaption(Translate("Final flow")), 20, true},
        {units.PressureCaption(Translate("Final pressure")), 20, true},
        {Translate("Ratio") + QStringLiteral(" [%]"), 14, true},
        {Translate("Verdict"), 42, false},
    }};
}

// Whole rows below the column heads: 150 mm give (150 - 11) / 4.8 = 28.9, so 28. At least 1 even
// on a very low page, because Pages divides by the result.
int RowsIn(double height) {
    return std::max(1, static_cast<int>((height - HeadHeight) / RowHeight));
}

// The valve database with its names read in the code page the input names,
// or the input's own.
const TValveDatabase& ValvesOf(const THandoverInput& in, TDeviceTextCodec& codec,
                               std::optional<TValveDatabase>& copy) {
    // The result refers either to the input's database or into the caller's copy, so both must
    // outlive it.
    if (!in.ValveLanguage) return in.Valves;
    // Set before the copy is built on this codec.
    codec.DeviceLanguage = *in.ValveLanguage;
    copy.emplace(codec);
    copy->ManufacturerTable = in.Valves.ManufacturerTable;
    copy->ManufacturerNames = in.Valves.ManufacturerNames;
    copy->Valves = in.Valves.Valves;
    return *copy;
}

}  // namespace

// Without branches there is still one page, with the heads alone. Otherwise the rest is divided
// rounding up: with 27 and 28 rows, 80 branches give 1 + (53 + 27) / 28 = 3 pages.
int TBranchTablePlan::Pages(int branches) const {
    if (branches <= FirstPageRows) return 1;
    return 1 + (branches - FirstPageRows + PageRows - 1) / PageRows;
}

// Also valid one past the last page, where the report asks for it to find the end of a page. With
// 27 and 28 rows the pages start at 0, 27, 55 and 83.
int TBranchTablePlan::FirstRowOf(int tablePage) const {
    return tablePage == 0 ? 0 : FirstPageRows + (tablePage - 1) * PageRows;
}

// Both counts start from the same content top; the first page merely loses the heading's height.
TBranchTablePlan BranchTablePlan(const THandoverGeometry& geometry) {
    const double height = geometry.ContentBottom() - geometry.ContentTop(false);
    return {RowsIn(height - SectionHeading), RowsIn(height)};
}

// valves_ may refer into valveCopy_, so it has to be declared after valveCodec_ and valveCopy_,
// which ValvesOf fills here. A copied table would refer into the other one's members, hence no
// copying.
TBranchTable::TBranchTable(const THandoverInput& input, const std::vector<TBranchCheck>& checks)
    : in_(input), checks_(checks), valves_(ValvesOf(input, valveCodec_, valveCopy_)) {}

// Gives one text for each column in enum order. check.Branch counts from 0 and is shown from 1.
std::vector<QString> TBranchTable::Cells(const TBranchCheck& check) const {
    const TBranch& branch = in_.Project.Branches[static_cast<std::size_t>(check.Branch)];
    const int valve = branch.Valve_Index;
    const QString maker = valves_.ManufacturerNameOfValve(valve).trimmed();
    const QString type = valves_.ValveName(valve).trimmed();
    return {
        QString::number(check.Branch + 1),
        BranchName(branch, in_.Codec),
        maker.isEmpty() ? type : maker + u' ' + type,
        FormatPresetting(BranchValue(branch, InitialPresettingField)),
        FormatPresetting(BranchValue(branch, FinalPresettingField)),
        in_.Units.FormatFlow(BranchValue(branch, RequestFlowField)),
        in_.Units.FormatFlow(BranchValue(branch, InitialFlowField)),
        in_.Units.FormatFlow(BranchValue(branch, FinalFlowField)),
        in_.Units.FormatPressure(BranchValue(branch, FinalPressureField)),
        RatioFigure(check),
        QString(),  // drawn as a verdict
    };
}

// Every column as wide as its widest cell in the whole report and the
// longest word of its head; names give way when the page is too narrow.
void TBranchTable::FitColumns(THandoverPainter& page) {
    // Works on all checks, not just the rows of one page, and leaves its result in widths_.
    const auto columns = Columns(in_.Units);
    std::array<QStringList, ColumnCount> texts;
    // Keeps room for four digits however few branches there are.
    texts[Number] << QStringLiteral("0000");
    for (const TBranchCheck& check : checks_) {
        const std::vector<QString> cells = Cells(check);
        for (int c = 0; c < Verdict; ++c) texts[c] << cells[std::size_t(c)];
    }
    std::vector<TColumnNeed> needs;
    double total = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        // The verdict has no text in Cells, so its width is measured apart. The name is measured
        // with the same flag DrawPage passes when drawing it.
        const double need = c == Verdict ? WidestVerdict(page, TextSize::Small)
                                         : WidestText(page, texts[c], TextSize::Small, c == Name);
        needs.push_back({columns[c].Weight,
                         std::max(need, WidestHeadWord(page, columns[c].Head)) + 2 * Padding});
        total += needs.back().Need;
    }
    // Names whole where the page has room for them, else elided.
    const double width = page.Geometry().ContentWidth();
    // Only the two name columns shrink, and never below the longest word of their head. A name
    // needing 60 mm goes down to 22 + 2 * 1.2 = 24.4, while one needing 18 keeps its 18.
    if (total > width)
        for (const int c : {Name, Valve})
            needs[c].Need = std::max(std::min(needs[c].Need, NameRoom + 2 * Padding),
                                     WidestHeadWord(page, columns[c].Head) + 2 * Padding);
    // Qualified because the member function of the same name hides the free one.
    widths_ = velkor::FitColumns(needs, width);
}

void TBranchTable::DrawPage(THandoverPainter& page, int first, int end, bool firstTablePage) {
    // Fitted at the first call and kept, so later pages must have the same width as this one.
    if (widths_.empty()) FitColumns(page);
    const THandoverGeometry& g = page.Geometry();
    const double left = g.Left(), width = g.ContentWidth();
    double y = g.ContentTop(false);
    if (firstTablePage) {
        page.Text(QRectF(left, y, width, SectionHeading - 2), Translate("Branches"),
                  TextSize::Heading, Qt::AlignLeft | Qt::AlignVCenter, true);
        y += SectionHeading;
    }

    const auto columns = Columns(in_.Units);
    // Left edges of the columns, with one more entry for the right edge of the last, so that cell
    // can take x[c + 1] for every column.
    std::array<double, ColumnCount + 1> x{};
    x[0] = left;
    for (int c = 0; c < ColumnCount; ++c) x[c + 1] = x[c] + widths_[std::size_t(c)];
    const auto cell = [&](int c, double top, double height) {
        return QRectF(x[c] + Padding, top, x[c + 1] - x[c] - 2 * Padding, height);
    };
    const auto align = [&](int c) { return columns[c].Right ? Qt::AlignRight : Qt::AlignLeft; };

    std::vector<std::pair<QRectF, QString>> heads;
    heads.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        heads.emplace_back(cell(c, y, HeadHeight - 1), columns[c].Head);
    // One point size is found from all heads together, so they do not differ in size.
    const double points = page.HeadPoints(heads, TextSize::Small);
    for (int c = 0; c < ColumnCount; ++c)
        page.HeadText(heads[c].first, heads[c].second, points, align(c));
    y += HeadHeight;
    page.Line(left, y, left + width, y, 0.3);

    std::array<TVerdictLook, FlowVerdictCount> looks;
    // Looked up once a page and indexed by the verdict's value below.
    for (int v = 0; v < FlowVerdictCount; ++v) looks[v] = LookOf(static_cast<FlowVerdict>(v));
    for (int row = first; row < end; ++row) {
        const TBranchCheck& check = checks_[static_cast<std::size_t>(row)];
        // Counted from the page's first row, so each page begins with a plain one. The fill comes
        // before the texts, which would otherwise be covered.
        if ((row - first) % 2) page.Fill(QRectF(left, y, width, RowHeight), Zebra);
        const std::vector<QString> cells = Cells(check);
        for (int c = 0; c < Verdict; ++c)
            page.Text(cell(c, y, RowHeight), cells[std::size_t(c)], TextSize::Small,
                      align(c) | Qt::AlignVCenter, c == Name);
        page.Verdict(cell(Verdict, y, RowHeight), looks[static_cast<int>(check.Verdict)],
                     TextSize::Small);
        y += RowHeight;
    }
    // With no rows this falls on the line under the heads.
    page.Line(left, y, left + width, y, 0.2, Grey);
}

}  // namespace velkor
