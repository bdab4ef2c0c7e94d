#include "project/Commissioning.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "project/BranchFields.h"
#include "units/Units.h"

namespace velkor {

namespace {

// Flows are typed and stored in single precision, so a ratio carries its
// rounding: 135.74 of 123.4 l/h is 110 % to the engineer, but 110.000003 %
// in binary. A ratio within that much of a band edge is on the edge.
constexpr double EdgeSlack = 0x1p-22;  // relative: two single-precision steps

constexpr double LargestShownPercent = 9999.0;
constexpr int MostDecimals = 8;

bool HasFlow(double flow) { return flow != NoValue; }

bool IsJudgeableFlow(double flow) { return std::isfinite(flow) && IsValidFlow(flow); }

// The shown text of a value rounded to some decimals, and what it reads as.
double AsShown(double value, int decimals) {
    return QString::number(value, 'f', decimals).toDouble();
}

// The decimals a band edge was entered with, up to a few: a band of
// -0.05 % asks for figures in hundredths.
int DecimalsOf(double edge) {
    int decimals = 0;
    while (decimals < 3 && AsShown(edge, decimals) != AsShown(edge, MostDecimals)) ++decimals;
    return decimals;
}

struct TShownFigure {
    double Value;
    int Decimals;
};

// One decimal, or the band's own, unless that would show a value on the
// wrong side of an edge: an out-of-band value on or inside it, a value within
// beyond it (one within only by the single-precision slack is shown on the
// edge). Then as many decimals as it takes to tell.
TShownFigure FigureToShow(double value, const TToleranceBand& band, double shift,
                          FlowVerdict verdict) {
    const double low = band.LowerPercent + shift, high = band.UpperPercent + shift;
    int decimals = std::max({1, DecimalsOf(band.LowerPercent), DecimalsOf(band.UpperPercent)});
    const auto wrongSide = [&](double shown) {
        switch (verdict) {
            case FlowVerdict::Under:
                return shown >= low;
            case FlowVerdict::Over:
                return shown <= high;
            case FlowVerdict::Within:
                return shown < low || shown > high;
            default:
                return false;
        }
    };
    if (verdict == FlowVerdict::Within) value = std::clamp(value, low, high);
    while (decimals < MostDecimals && wrongSide(AsShown(value, decimals))) ++decimals;
    // An edge finer than any figure (-99.9999999999999): cut towards the
    // design point, which the band always holds, rather than round across.
    if (verdict == FlowVerdict::Within && wrongSide(AsShown(value, decimals))) {
        const double scale = std::pow(10.0, decimals);
        value = shift + std::trunc((value - shift) * scale) / scale;
    }
    return {value, decimals};
}

// shift: 100 for a ratio, whose edges lie 100 above the band's.
QString Figure(double raw, const TToleranceBand& band, double shift, FlowVerdict verdict, bool sign,
               const QLocale& locale) {
    if (raw > LargestShownPercent) {
        QLocale grouped = locale;  // "9,999" even where numbers are shown ungrouped
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        return QStringLiteral("> ") + grouped.toString(static_cast<int>(LargestShownPercent));
    }
    const auto [value, decimals] = FigureToShow(raw, band, shift, verdict);
    QString text = locale.toString(value, 'f', decimals);
    // No "-0.0": a figure that rounds to zero has no sign.
    if (AsShown(value, decimals) == 0.0) return locale.toString(0.0, 'f', decimals);
    if (sign && value > 0) text.prepend(locale.positiveSign());
    return text;
}

}  // namespace

bool IsValidBand(const TToleranceBand& band) {
    return std::isfinite(band.LowerPercent) && std::isfinite(band.UpperPercent) &&
           band.LowerPercent > LowestBandEdge && band.LowerPercent <= 0.0 &&
           band.UpperPercent >= 0.0 && band.UpperPercent <= HighestBandEdge;
}

QString RatioFigure(const TBranchCheck& check, const QLocale& locale) {
    if (!check.RatioPercent) return {};
    return Figure(*check.RatioPercent, check.Band, 100.0, check.Verdict, false, locale);
}

QString DeviationFigure(const TBranchCheck& check, const QLocale& locale) {
    if (!check.DeviationPercent) return {};
    return Figure(*check.DeviationPercent, check.Band, 0.0, check.Verdict, true, locale);
}

QString BandEdgeFigure(double percent, const QLocale& locale) {
    const QString text = locale.toString(percent, 'f', QLocale::FloatingPointShortest);
    return percent > 0 ? locale.positiveSign() + text : text;
}

std::optional<TToleranceBand> ParseBand(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool lowerOk = false, upperOk = false;
    const TToleranceBand band{parts[0].trimmed().toDouble(&lowerOk),
                              parts[1].trimmed().toDouble(&upperOk)};
    if (!lowerOk || !upperOk || !IsValidBand(band)) return std::nullopt;
    return band;
}

const char* VerdictText(FlowVerdict verdict) {
    switch (verdict) {
        case FlowVerdict::Within:
            return "Within tolerance";
        case FlowVerdict::Over:
            return "Flow too high";
        case FlowVerdict::Under:
            return "Flow too low";
        case FlowVerdict::NotMeasured:
            return "Not measured";
        case FlowVerdict::NoDesignFlow:
            return "No design flow";
        case FlowVerdict::InvalidValue:
            return "Invalid value";
    }
    return "";
}

const char* VerdictKey(FlowVerdict verdict) {
    switch (verdict) {
        case FlowVerdict::Within:
            return "within";
        case FlowVerdict::Over:
            return "over";
        case FlowVerdict::Under:
            return "under";
        case FlowVerdict::NotMeasured:
            return "not_measured";
        case FlowVerdict::NoDesignFlow:
            return "no_design_flow";
        case FlowVerdict::InvalidValue:
            return "invalid_value";
    }
    return "";
}

const char* ProjectVerdictText(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return "Balanced";
        case ProjectVerdict::NotBalanced:
            return "Not balanced";
        case ProjectVerdict::Incomplete:
            return "Incomplete";
    }
    return "";
}

const char* ProjectVerdictKey(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return "balanced";
        case ProjectVerdict::NotBalanced:
            return "not_balanced";
        case ProjectVerdict::Incomplete:
            return "incomplete";
    }
    return "";
}

TBranchCheck CheckBranch(const TBranch& branch, int index, const TToleranceBand& band) {
    TBranchCheck check;
    check.Branch = index;
    check.Band = band;
    const double requested = BranchValue(branch, RequestFlowField);
    const double final = BranchValue(branch, FinalFlowField);
    // A flow the instrument cannot hold is damaged data, not a measurement.
    if (!IsJudgeableFlow(requested) || !IsJudgeableFlow(final)) {
        check.Verdict = FlowVerdict::InvalidValue;
        return check;
    }
    if (!HasFlow(requested) || requested <= 0.0) {
        check.Verdict = FlowVerdict::NoDesignFlow;
        return check;
    }
    if (!HasFlow(final)) {
        check.Verdict = FlowVerdict::NotMeasured;
        return check;
    }
    const double ratio = final / requested * 100.0;
    const double deviation = ratio - 100.0;
    check.RatioPercent = ratio;
    check.DeviationPercent = deviation;
    if (ratio < (100.0 + band.LowerPercent) * (1.0 - EdgeSlack))
        check.Verdict = FlowVerdict::Under;
    else if (ratio > (100.0 + band.UpperPercent) * (1.0 + EdgeSlack))
        check.Verdict = FlowVerdict::Over;
    else
        check.Verdict = FlowVerdict::Within;
    return check;
}

std::vector<TBranchCheck> CheckProject(const TProject& project, const TToleranceBand& band) {
    const int count = BranchCount(project);
    std::vector<TBranchCheck> checks;
    checks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) checks.push_back(CheckBranch(project.Branches[i], i, band));
    return checks;
}

TCheckSummary Summarize(const std::vector<TBranchCheck>& checks, int largest) {
    TCheckSummary summary;
    summary.Branches = static_cast<int>(checks.size());
    for (const TBranchCheck& check : checks) {
        ++summary.Counts[static_cast<int>(check.Verdict)];
        if (check.DeviationPercent) summary.LargestDeviations.push_back(check);
    }
    // Stable, so that equal deviations keep the order of the branches.
    std::stable_sort(summary.LargestDeviations.begin(), summary.LargestDeviations.end(),
                     [](const TBranchCheck& a, const TBranchCheck& b) {
                         return std::abs(*a.DeviationPercent) > std::abs(*b.DeviationPercent);
                     });
    if (static_cast<int>(summary.LargestDeviations.size()) > std::max(largest, 0))
        summary.LargestDeviations.resize(static_cast<std::size_t>(std::max(largest, 0)));

    const int designed = summary.Branches - summary.Count(FlowVerdict::NoDesignFlow);
    if (summary.Count(FlowVerdict::Over) + summary.Count(FlowVerdict::Under) > 0)
        summary.Verdict = ProjectVerdict::NotBalanced;
    else if (designed > 0 && summary.Count(FlowVerdict::Within) == designed)
        summary.Verdict = ProjectVerdict::Balanced;
    else
        summary.Verdict = ProjectVerdict::Incomplete;
    return summary;
}

}  // namespace velkor
