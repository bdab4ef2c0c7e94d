#pragma once
// The commissioning check: does every branch get its design flow after
// balancing? Each branch's final flow is judged against a tolerance band
// around its requested flow; the project is balanced when every branch with
// a design flow is measured and within the band.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "project/Project.h"

namespace velkor {

// Deviation of the final flow from the requested flow, in percent, that
// still counts as within; both edges belong to the band.
struct TToleranceBand {
    double LowerPercent = -10.0;
    double UpperPercent = 10.0;
};

// A usable band: finite, lower at most 0 and above -100, upper at least 0.
bool IsValidBand(const TToleranceBand& band);
// "LOW,HIGH" as on the command line ("-10,10", "-5,+15"); nothing when the
// text is not a valid band.
std::optional<TToleranceBand> ParseBand(const QString& text);

enum class FlowVerdict { Within, Over, Under, NotMeasured, NoDesignFlow };
inline constexpr int FlowVerdictCount = 5;

// English, for translation and for machine-readable output.
const char* VerdictText(FlowVerdict verdict);
const char* VerdictKey(FlowVerdict verdict);

struct TBranchCheck {
    int Branch = 0;
    FlowVerdict Verdict = FlowVerdict::NoDesignFlow;
    // Final flow as a percentage of the requested flow, and its deviation
    // from 100 %; only where both flows have values.
    std::optional<double> RatioPercent;
    std::optional<double> DeviationPercent;
};

enum class ProjectVerdict {
    Balanced,        // every branch with a design flow measured and within
    NotBalanced,     // a branch out of the band or not measured
    NothingToCheck,  // no branch has a design flow
};

const char* ProjectVerdictText(ProjectVerdict verdict);
const char* ProjectVerdictKey(ProjectVerdict verdict);

struct TCheckSummary {
    int Branches = 0;
    std::array<int, FlowVerdictCount> Counts{};
    // Measured branches by the size of their deviation, largest first.
    std::vector<TBranchCheck> LargestDeviations;
    ProjectVerdict Verdict = ProjectVerdict::NothingToCheck;

    int Count(FlowVerdict verdict) const { return Counts[static_cast<int>(verdict)]; }
};

TBranchCheck CheckBranch(const TBranch& branch, int index, const TToleranceBand& band);
std::vector<TBranchCheck> CheckProject(const TProject& project, const TToleranceBand& band);
TCheckSummary Summarize(const std::vector<TBranchCheck>& checks, int largest = 5);

}  // namespace velkor
