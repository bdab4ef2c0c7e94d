// The branch table of the handover report: one line a branch, numbers right-
// aligned in the user's units, texts elided to their column, the column heads
// on every page and no row split between pages.

#include <algorithm>
#include <array>

#include "device/ValveDatabase.h"
#include "handover/HandoverReport.h"
#include "handover/HandoverSections.h"
#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "project/Project.h"

namespace velkor {

namespace {

constexpr double SectionHeading = 9;
constexpr double HeadHeight = 11;
constexpr double RowHeight = 4.8;
constexpr double Padding = 1.2;
const QColor Grey(0x55, 0x55, 0x55);
const QColor Zebra(0xf1, 0xf3, 0xf5);

struct TColumn {
    QString Head;
    double Weight;
    bool Right;  // numbers
};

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

int RowsIn(double height) {
    return std::max(1, static_cast<int>((height - HeadHeight) / RowHeight));
}

std::array<QString, ColumnCount> Cells(const THandoverInput& in, const TBranchCheck& check) {
    const TBranch& branch = in.Project.Branches[static_cast<std::size_t>(check.Branch)];
    const int valve = branch.Valve_Index;
    const QString maker = in.Valves.ManufacturerNameOfValve(valve).trimmed();
    const QString type = in.Valves.ValveName(valve).trimmed();
    return {
        QString::number(check.Branch + 1),
        BranchName(branch, in.Codec),
        maker.isEmpty() ? type : maker + u' ' + type,
        FormatPresetting(BranchValue(branch, InitialPresettingField)),
        FormatPresetting(BranchValue(branch, FinalPresettingField)),
        in.Units.FormatFlow(BranchValue(branch, RequestFlowField)),
        in.Units.FormatFlow(BranchValue(branch, InitialFlowField)),
        in.Units.FormatFlow(BranchValue(branch, FinalFlowField)),
        in.Units.FormatPressure(BranchValue(branch, FinalPressureField)),
        RatioFigure(check),
        QString(),  // drawn as a verdict
    };
}

}  // namespace

int TBranchTablePlan::Pages(int branches) const {
    if (branches <= FirstPageRows) return 1;
    return 1 + (branches - FirstPageRows + PageRows - 1) / PageRows;
}

int TBranchTablePlan::FirstRowOf(int tablePage) const {
    return tablePage == 0 ? 0 : FirstPageRows + (tablePage - 1) * PageRows;
}

TBranchTablePlan BranchTablePlan(const THandoverGeometry& geometry) {
    const double height = geometry.ContentBottom() - geometry.ContentTop(false);
    return {RowsIn(height - SectionHeading), RowsIn(height)};
}

void DrawBranchTablePage(THandoverPainter& page, const THandoverInput& input,
                         const std::vector<TBranchCheck>& checks, int first, int end,
                         bool firstTablePage) {
    const THandoverGeometry& g = page.Geometry();
    const double left = g.Left(), width = g.ContentWidth();
    double y = g.ContentTop(false);
    if (firstTablePage) {
        page.Text(QRectF(left, y, width, SectionHeading - 2), Translate("Branches"),
                  TextSize::Heading, Qt::AlignLeft | Qt::AlignVCenter, true);
        y += SectionHeading;
    }

    const auto columns = Columns(input.Units);
    double total = 0;
    for (const TColumn& column : columns) total += column.Weight;
    std::array<double, ColumnCount + 1> x{};
    x[0] = left;
    for (int c = 0; c < ColumnCount; ++c) x[c + 1] = x[c] + columns[c].Weight * width / total;
    const auto cell = [&](int c, double top, double height) {
        return QRectF(x[c] + Padding, top, x[c + 1] - x[c] - 2 * Padding, height);
    };
    const auto align = [&](int c) { return columns[c].Right ? Qt::AlignRight : Qt::AlignLeft; };

    std::vector<std::pair<QRectF, QString>> heads;
    heads.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        heads.emplace_back(cell(c, y, HeadHeight - 1), columns[c].Head);
    const double points = page.HeadPoints(heads, TextSize::Small);
    for (int c = 0; c < ColumnCount; ++c)
        page.HeadText(heads[c].first, heads[c].second, points, align(c));
    y += HeadHeight;
    page.Line(left, y, left + width, y, 0.3);

    std::array<TVerdictLook, FlowVerdictCount> looks;
    for (int v = 0; v < FlowVerdictCount; ++v) looks[v] = LookOf(static_cast<FlowVerdict>(v));
    for (int row = first; row < end; ++row) {
        const TBranchCheck& check = checks[static_cast<std::size_t>(row)];
        if ((row - first) % 2) page.Fill(QRectF(left, y, width, RowHeight), Zebra);
        const auto cells = Cells(input, check);
        for (int c = 0; c < Verdict; ++c)
            page.Text(cell(c, y, RowHeight), cells[c], TextSize::Small, align(c) | Qt::AlignVCenter,
                      c == Name);
        page.Verdict(cell(Verdict, y, RowHeight), looks[static_cast<int>(check.Verdict)],
                     TextSize::Small);
        y += RowHeight;
    }
    page.Line(left, y, left + width, y, 0.2, Grey);
}

}  // namespace velkor
