/*
 * Checks how a branch's measured flow is judged against its design flow, and how those judgements
 * add up to a verdict on the project. Small projects are built from pairs of requested and final
 * flows, passed through CheckBranch or CheckProject with a tolerance band, and then through
 * Summarize. The remaining tests cover the text side: reading a band from the command line and
 * printing ratios, deviations and band edges so that rounding does not contradict the verdict. A
 * default band behaves as -10 to +10 percent, edges included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "project/BranchFields.h"
#include "project/Commissioning.h"

namespace velkor {
namespace {

// Flows as the pages and files give them: parsed into single precision.
double Typed(double value) { return static_cast<float>(value); }

// Builds a branch in which just the two flows are filled in. The bytes are zeroed first, then the
// listed fields get their empty value, and the flows come last because the loop would otherwise
// overwrite them.
TBranch Branch(double requested, double final) {
    TBranch branch;
    std::memset(&branch, 0, sizeof branch);
    for (const TBranchField& field : BranchFields) SetBranchValue(branch, field, EmptyValue(field));
    SetBranchValue(branch, RequestFlowField, requested);
    SetBranchValue(branch, FinalFlowField, final);
    return branch;
}

// Builds a project whose branch order is the order of the pairs, so a test can refer to a branch
// by its position in the list, starting at 0. An empty list gives a project without branches.
std::unique_ptr<TProject> ProjectOf(std::initializer_list<std::pair<double, double>> flows) {
    auto project = std::make_unique<TProject>();
    std::memset(project.get(), 0, sizeof(TProject));
    int index = 0;
    for (const auto& [requested, final] : flows)
        project->Branches[index++] = Branch(requested, final);
    project->Branch_Count = static_cast<std::int16_t>(index);
    return project;
}

TEST(CommissioningCheck, VerdictOfABranch) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A missing or zero design flow is reported ahead of a missing measurement, so "neither" gives
    // NoDesignFlow. The limit of 10000000 is itself valid. The case just past it needs fields of
    // double precision, since single precision cannot hold 10000000.5.
    const struct {
        const char* Name;
        double Requested, Final;
        FlowVerdict Verdict;
        double Ratio;  // NaN: none
    } cases[] = {
        {"exactly on design", 200, 200, FlowVerdict::Within, 100},
        {"lower edge", 200, 180, FlowVerdict::Within, 90},
        {"upper edge", 200, 220, FlowVerdict::Within, 110},
        // Typed in single precision, 89.91 / 99.9 and 135.74 / 123.4 come out
        // a few millionths of a percent beyond the edges.
        {"lower edge of an inexact ratio", Typed(99.9), Typed(89.91), FlowVerdict::Within, 90},
        {"upper edge of an inexact ratio", Typed(123.4), Typed(135.74), FlowVerdict::Within, 110},
        {"lower edge, typed", Typed(123.4), Typed(111.06), FlowVerdict::Within, 90},
        {"a hundredth under", 200, 179.92, FlowVerdict::Under, 89.96},
        {"just under", 200, 179.9, FlowVerdict::Under, 89.95},
        {"just over", 200, 220.1, FlowVerdict::Over, 110.05},
        {"no flow at all", 200, 0, FlowVerdict::Under, 0},
        {"not measured", 200, NoValue, FlowVerdict::NotMeasured, nan},
        {"no design flow", NoValue, 150, FlowVerdict::NoDesignFlow, nan},
        {"design flow zero", 0, 150, FlowVerdict::NoDesignFlow, nan},
        {"neither", NoValue, NoValue, FlowVerdict::NoDesignFlow, nan},
        // Beyond what the instrument holds: damaged data, never judged.
        {"damaged final flow", 200, nan, FlowVerdict::InvalidValue, nan},
        {"damaged design flow", std::numeric_limits<double>::infinity(), 200,
         FlowVerdict::InvalidValue, nan},
        {"final flow of a float's maximum", 200, 3.4e38, FlowVerdict::InvalidValue, nan},
        {"design flow of a float's maximum", 3.4e38, 3.4e38, FlowVerdict::InvalidValue, nan},
        {"negative final flow", 200, -5, FlowVerdict::InvalidValue, nan},
        {"final flow just past the limit", 200, 10000000.5, FlowVerdict::InvalidValue, nan},
        {"final flow on the limit", 5000000, 10000000, FlowVerdict::Over, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Index 7 has no meaning for the flows; it has to come back unchanged in the result. The
        // default band is used, so 180 of 200 is 90 percent and still within.
        const TBranchCheck check = CheckBranch(Branch(c.Requested, c.Final), 7, TToleranceBand{});
        EXPECT_EQ(check.Branch, 7);
        EXPECT_EQ(check.Verdict, c.Verdict);
        // NaN marks cases without a ratio, and it needs isnan because NaN does not compare equal
        // to itself. Both optional figures must then be empty rather than zero.
        if (std::isnan(c.Ratio)) {
            EXPECT_FALSE(check.RatioPercent);
            EXPECT_FALSE(check.DeviationPercent);
        } else {
            ASSERT_TRUE(check.RatioPercent);
            // The margin absorbs the single precision of the typed flows. The deviation is the
            // ratio less 100, so 89.96 has to come with -10.04.
            EXPECT_NEAR(*check.RatioPercent, c.Ratio, 1e-4);
            EXPECT_NEAR(*check.DeviationPercent, c.Ratio - 100, 1e-4);
        }
    }
}

// Initial flow and both presettings are filled in, yet the verdict depends on the final flow,
// which is still empty.
TEST(CommissioningCheck, PresettingsAloneAreNoMeasurement) {
    // A valve set by its presetting but never measured after balancing.
    TBranch branch = Branch(250, NoValue);
    SetBranchValue(branch, InitialPresettingField, 2.5);
    SetBranchValue(branch, FinalPresettingField, 3.5);
    SetBranchValue(branch, InitialFlowField, 310);
    EXPECT_EQ(CheckBranch(branch, 0, {}).Verdict, FlowVerdict::NotMeasured);
}

// One branch at -6 percent is judged by three bands. It lies inside -10 to 10, below the lower
// edge of -5, and exactly on the edge of -6, which counts as within.
TEST(CommissioningCheck, TheBandDecides) {
    const TBranch branch = Branch(100, 94);
    EXPECT_EQ(CheckBranch(branch, 0, {-10, 10}).Verdict, FlowVerdict::Within);
    EXPECT_EQ(CheckBranch(branch, 0, {-5, 15}).Verdict, FlowVerdict::Under);
    EXPECT_EQ(CheckBranch(branch, 0, {-6, 0}).Verdict, FlowVerdict::Within);
}

TEST(CommissioningCheck, SummaryCountsAndOverallVerdict) {
    // The cases fix an order of precedence. A branch out of the band makes the project NotBalanced
    // even beside an unmeasured one. Next, an unmeasured or invalid branch makes it Incomplete.
    // Branches without a design flow are ignored, but if no branch is left to judge, the result is
    // Incomplete and not Balanced.
    const struct {
        const char* Name;
        std::unique_ptr<TProject> Project;
        ProjectVerdict Verdict;
    } cases[] = {
        {"all within", ProjectOf({{100, 100}, {200, 205}}), ProjectVerdict::Balanced},
        {"no design flow is left out", ProjectOf({{100, 100}, {NoValue, 50}}),
         ProjectVerdict::Balanced},
        {"one not measured", ProjectOf({{100, 100}, {200, NoValue}}), ProjectVerdict::Incomplete},
        {"one invalid", ProjectOf({{100, 100}, {200, 3.4e38}}), ProjectVerdict::Incomplete},
        {"only invalid", ProjectOf({{3.4e38, 3.4e38}}), ProjectVerdict::Incomplete},
        {"one over", ProjectOf({{100, 100}, {200, 300}}), ProjectVerdict::NotBalanced},
        {"one under beside one not measured", ProjectOf({{100, 50}, {200, NoValue}}),
         ProjectVerdict::NotBalanced},
        {"empty project", ProjectOf({}), ProjectVerdict::Incomplete},
        {"no design flows", ProjectOf({{NoValue, 50}, {0, 10}}), ProjectVerdict::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Summarize(CheckProject(*c.Project, {})).Verdict, c.Verdict);
    }
}

// The deviations are +1, -30, none, +25, none and -5 percent. Sorted by size without regard to
// sign, the first three are branches 1, 3 and 5; the limit of 3 drops branch 0. Branch 5 is within
// the band, so the list is not restricted to failures.
TEST(CommissioningCheck, SummaryListsTheLargestDeviationsFirst) {
    const auto project =
        ProjectOf({{100, 101}, {100, 70}, {100, NoValue}, {100, 125}, {NoValue, 1}, {100, 95}});
    const TCheckSummary summary = Summarize(CheckProject(*project, {}), 3);
    // The total includes the branches that could not be judged, so the five counts below add up to
    // it: 2 + 1 + 1 + 1 + 1.
    EXPECT_EQ(summary.Branches, 6);
    EXPECT_EQ(summary.Count(FlowVerdict::Within), 2);
    EXPECT_EQ(summary.Count(FlowVerdict::Under), 1);
    EXPECT_EQ(summary.Count(FlowVerdict::Over), 1);
    EXPECT_EQ(summary.Count(FlowVerdict::NotMeasured), 1);
    EXPECT_EQ(summary.Count(FlowVerdict::NoDesignFlow), 1);
    ASSERT_EQ(summary.LargestDeviations.size(), 3u);
    EXPECT_EQ(summary.LargestDeviations[0].Branch, 1);
    EXPECT_EQ(summary.LargestDeviations[1].Branch, 3);
    EXPECT_EQ(summary.LargestDeviations[2].Branch, 5);
}

TEST(CommissioningCheck, BandFromTheCommandLine) {
    // A band needs exactly two finite numbers, with the lower one not above the upper. The lower
    // edge must be greater than -100, so -99.99 passes and -100 does not; the upper edge may reach
    // 1000. Spaces and a plus sign are accepted, and "0,0" is a valid band of no width.
    const struct {
        const char* Text;
        bool Valid;
        double Lower, Upper;
    } cases[] = {
        {"-10,10", true, -10, 10},
        {"-5,+15", true, -5, 15},
        {" -2.5 , 2.5 ", true, -2.5, 2.5},
        {"0,0", true, 0, 0},
        {"10,-10", false, 0, 0},
        {"-100,10", false, 0, 0},
        {"-10", false, 0, 0},
        {"-10,10,5", false, 0, 0},
        {"a,b", false, 0, 0},
        {"-10,inf", false, 0, 0},
        {"", false, 0, 0},
        {"-10,1e308", false, 0, 0},
        {"-10,1000", true, -10, 1000},
        {"-10,1000.01", false, 0, 0},
        {"-99.99,10", true, -99.99, 10},
        {"-0.05,7.75", true, -0.05, 7.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto band = ParseBand(QString::fromLatin1(c.Text));
        // Asserted because the edges can be read only when a band was returned; for refused texts
        // the zeros in the table are not compared.
        ASSERT_EQ(band.has_value(), c.Valid);
        if (!band) continue;
        // Exact comparison works because the text and the literal in the table denote the same
        // decimal number and so give the same double.
        EXPECT_EQ(band->LowerPercent, c.Lower);
        EXPECT_EQ(band->UpperPercent, c.Upper);
    }
}

// A shown figure never contradicts its verdict: one decimal, unless that
// would put an out-of-band value on its edge; huge values are capped.
TEST(CommissioningCheck, FiguresAgreeWithTheVerdict) {
    // Decimals are added until the figure leaves the edge. 179.92 of 200 is 89.96 percent, which
    // one decimal would show as 90.0, the edge itself, so two are used. 899.99 of 1000 needs
    // three. 180.005 of 200 is 90.0025 and within, so 90.0 is no contradiction. Figures stop at
    // eight decimals, and 150 of 0.05, which is 300000 percent, is capped.
    const struct {
        const char* Name;
        double Requested, Final;
        TToleranceBand Band;
        const char *Ratio, *Deviation;
    } cases[] = {
        {"plain", 200, 210, {-10, 10}, "105.0", "+5.0"},
        {"under by a hundredth", 200, 179.92, {-10, 10}, "89.96", "-10.04"},
        {"over by a hundredth", 200, 220.08, {-10, 10}, "110.04", "+10.04"},
        {"on the upper edge, typed", Typed(123.4), Typed(135.74), {-10, 10}, "110.0", "+10.0"},
        {"within, rounding onto the edge", 200, 180.005, {-10, 10}, "90.0", "-10.0"},
        {"under by a thousandth", 1000, 899.99, {-10, 10}, "89.999", "-10.001"},
        {"a band in hundredths", 2000, 1998.8, {-0.05, 0.05}, "99.94", "-0.06"},
        {"a thousandth past a band in hundredths",
         2000,
         1998.98,
         {-0.05, 0.05},
         "99.949",
         "-0.051"},
        {"exactly on design", 200, 200, {-10, 10}, "100.0", "0.0"},
        {"on an edge finer than the band's usual decimals",
         1000,
         1071.239,
         {-10, 7.1239},
         "107.1239",
         "+7.1239"},
        {"within just inside such an edge", 1000, 1071.2, {-10, 7.1239}, "107.120", "+7.120"},
        {"on an edge finer than any figure",
         1000,
         1.5e-12,
         {-99.9999999999999, 10},
         "0.00000001",
         "-99.99999999"},
        {"no flow at all", 200, 0, {-10, 10}, "0.0", "-100.0"},
        {"huge ratio", 0.05, 150, {-10, 10}, "> 9,999", "> 9,999"},
        {"not measured", 200, NoValue, {-10, 10}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBranchCheck check = CheckBranch(Branch(c.Requested, c.Final), 0, c.Band);
        // The C locale fixes the point as decimal mark, so the expected texts do not depend on the
        // machine's settings.
        EXPECT_EQ(RatioFigure(check, QLocale::c()), QLatin1String(c.Ratio));
        EXPECT_EQ(DeviationFigure(check, QLocale::c()), QLatin1String(c.Deviation));
    }
}

TEST(CommissioningCheck, FiguresFollowTheLocale) {
    const TBranchCheck check = CheckBranch(Branch(200, 179.92), 0, {});
    EXPECT_EQ(RatioFigure(check, QLocale(QLocale::Czech)), QStringLiteral("89,96"));
    // The cap is formatted by the locale too: English groups the thousands with a comma.
    const TBranchCheck huge = CheckBranch(Branch(0.05, 150), 0, {});
    EXPECT_EQ(RatioFigure(huge, QLocale(QLocale::English)), QStringLiteral("> 9,999"));
}

// The band is shown as it was applied, never rounded into another band.
TEST(CommissioningCheck, BandEdgesShowAsEntered) {
    // Edges get the digits they need and no padding, with a plus sign for positive values and none
    // for zero. Rounding -99.9999999999999 would print -100, an edge that ParseBand refuses.
    const struct {
        double Edge;
        const char* Shown;
    } cases[] = {{-10, "-10"},    {10, "+10"},
                 {0, "0"},        {-0.05, "-0.05"},
                 {7.75, "+7.75"}, {-99.99, "-99.99"},
                 {1000, "+1000"}, {-99.9999999999999, "-99.9999999999999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(BandEdgeFigure(c.Edge, QLocale::c()), QLatin1String(c.Shown));
    }
}

}  // namespace
}  // namespace velkor
