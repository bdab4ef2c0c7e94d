#include "project/Commissioning.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "project/BranchFields.h"

namespace velkor {

namespace {

// Ratios of decimal flows are not exact in binary: 89.91 of 99.9 l/h is
// 90 % to the engineer, and must sit on the band's edge, not just outside.
constexpr double EdgeSlack = 1e-9;

bool HasFlow(double flow) { return std::isfinite(flow) && flow != NoValue; }

}  // namespace

bool IsValidBand(const TToleranceBand& band) {
    return std::isfinite(band.LowerPercent) && std::isfinite(band.UpperPercent) &&
           band.LowerPercent > -100.0 && band.LowerPercent <= 0.0 && band.UpperPercent >= 0.0;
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
    }
    return "";
}

const char* ProjectVerdictText(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return "Balanced";
        case ProjectVerdict::NotBalanced:
            return "Not balanced";
        case ProjectVerdict::NothingToCheck:
            return "No branch has a design flow";
    }
    return "";
}

const char* ProjectVerdictKey(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return "balanced";
        case ProjectVerdict::NotBalanced:
            return "not_balanced";
        case ProjectVerdict::NothingToCheck:
            return "nothing_to_check";
    }
    return "";
}

TBranchCheck CheckBranch(const TBranch& branch, int index, const TToleranceBand& band) {
    TBranchCheck check;
    check.Branch = index;
    const double requested = BranchValue(branch, RequestFlowField);
    const double final = BranchValue(branch, FinalFlowField);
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
    if (deviation < band.LowerPercent - EdgeSlack)
        check.Verdict = FlowVerdict::Under;
    else if (deviation > band.UpperPercent + EdgeSlack)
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
    if (designed == 0)
        summary.Verdict = ProjectVerdict::NothingToCheck;
    else if (summary.Count(FlowVerdict::Within) == designed)
        summary.Verdict = ProjectVerdict::Balanced;
    else
        summary.Verdict = ProjectVerdict::NotBalanced;
    return summary;
}

}  // namespace velkor
