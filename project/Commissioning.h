#pragma once
// The commissioning check: does every branch get its design flow after
// balancing? Each branch's final flow is judged against a tolerance band
// around its requested flow; the project is balanced when every branch with
// a design flow is measured and within the band, not balanced when one is out
// of it, and incomplete while anything is left that cannot be judged.

#include <QLocale>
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

// The widest band an engineer can mean: a lower edge above -100 % (no flow at
// all is never within) and an upper edge of at most +1,000 %.
inline constexpr double LowestBandEdge = -100.0;
inline constexpr double HighestBandEdge = 1000.0;

// A usable band: finite, LowestBandEdge < lower <= 0 <= upper <= HighestBandEdge.
bool IsValidBand(const TToleranceBand& band);
// "LOW,HIGH" as on the command line ("-10,10", "-5,+15"); nothing when the
// text is not a valid band.
std::optional<TToleranceBand> ParseBand(const QString& text);

// InvalidValue: a flow outside what the instrument can hold (neither empty nor
// within 0 to 10,000,000 l/h), which is never judged.
enum class FlowVerdict { Within, Over, Under, NotMeasured, NoDesignFlow, InvalidValue };
inline constexpr int FlowVerdictCount = 6;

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
    // The band the branch was judged by, so that its figures can be shown to
    // agree with its verdict.
    TToleranceBand Band;
};

// The figures as shown, without " %": one decimal, or as many more as it takes
// to show an out-of-band value outside its edge (89.96, not 90.0); beyond
// 9,999 % "> 9,999". Empty where the branch has no ratio.
QString RatioFigure(const TBranchCheck& check, const QLocale& locale = QLocale());
QString DeviationFigure(const TBranchCheck& check, const QLocale& locale = QLocale());
// A band edge as it was entered and applied: "+10", "-0.05", "7.75".
QString BandEdgeFigure(double percent, const QLocale& locale = QLocale());

enum class ProjectVerdict {
    Balanced,     // every branch with a design flow measured and within
    NotBalanced,  // at least one branch out of the band
    Incomplete,   // none out of the band, but some not measured or invalid,
                  // or nothing to judge
};
inline constexpr int ProjectVerdictCount = 3;

const char* ProjectVerdictText(ProjectVerdict verdict);
const char* ProjectVerdictKey(ProjectVerdict verdict);

struct TCheckSummary {
    int Branches = 0;
    std::array<int, FlowVerdictCount> Counts{};
    // Measured branches by the size of their deviation, largest first.
    std::vector<TBranchCheck> LargestDeviations;
    ProjectVerdict Verdict = ProjectVerdict::Incomplete;

    int Count(FlowVerdict verdict) const { return Counts[static_cast<int>(verdict)]; }
};

TBranchCheck CheckBranch(const TBranch& branch, int index, const TToleranceBand& band);
std::vector<TBranchCheck> CheckProject(const TProject& project, const TToleranceBand& band);
TCheckSummary Summarize(const std::vector<TBranchCheck>& checks, int largest = 5);

}  // namespace velkor
