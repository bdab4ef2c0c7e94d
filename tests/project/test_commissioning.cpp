#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "project/BranchFields.h"
#include "project/Commissioning.h"

namespace velkor {
namespace {

TBranch Branch(double requested, double final) {
    TBranch branch;
    std::memset(&branch, 0, sizeof branch);
    for (const TBranchField& field : BranchFields) SetBranchValue(branch, field, EmptyValue(field));
    SetBranchValue(branch, RequestFlowField, requested);
    SetBranchValue(branch, FinalFlowField, final);
    return branch;
}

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
    const struct {
        const char* Name;
        double Requested, Final;
        FlowVerdict Verdict;
        double Ratio;  // NaN: none
    } cases[] = {
        {"exactly on design", 200, 200, FlowVerdict::Within, 100},
        {"lower edge", 200, 180, FlowVerdict::Within, 90},
        {"upper edge", 200, 220, FlowVerdict::Within, 110},
        // 89.91 / 99.9 and 135.74 / 123.4 come out a hair beyond the edges in binary.
        {"lower edge of an inexact ratio", 99.9, 89.91, FlowVerdict::Within, 90},
        {"upper edge of an inexact ratio", 123.4, 135.74, FlowVerdict::Within, 110},
        {"just under", 200, 179.9, FlowVerdict::Under, 89.95},
        {"just over", 200, 220.1, FlowVerdict::Over, 110.05},
        {"no flow at all", 200, 0, FlowVerdict::Under, 0},
        {"not measured", 200, NoValue, FlowVerdict::NotMeasured, nan},
        {"no design flow", NoValue, 150, FlowVerdict::NoDesignFlow, nan},
        {"design flow zero", 0, 150, FlowVerdict::NoDesignFlow, nan},
        {"neither", NoValue, NoValue, FlowVerdict::NoDesignFlow, nan},
        {"damaged final flow", 200, nan, FlowVerdict::NotMeasured, nan},
        {"damaged design flow", std::numeric_limits<double>::infinity(), 200,
         FlowVerdict::NoDesignFlow, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBranchCheck check = CheckBranch(Branch(c.Requested, c.Final), 7, TToleranceBand{});
        EXPECT_EQ(check.Branch, 7);
        EXPECT_EQ(check.Verdict, c.Verdict);
        if (std::isnan(c.Ratio)) {
            EXPECT_FALSE(check.RatioPercent);
            EXPECT_FALSE(check.DeviationPercent);
        } else {
            ASSERT_TRUE(check.RatioPercent);
            EXPECT_NEAR(*check.RatioPercent, c.Ratio, 1e-9);
            EXPECT_NEAR(*check.DeviationPercent, c.Ratio - 100, 1e-9);
        }
    }
}

TEST(CommissioningCheck, PresettingsAloneAreNoMeasurement) {
    // A valve set by its presetting but never measured after balancing.
    TBranch branch = Branch(250, NoValue);
    SetBranchValue(branch, InitialPresettingField, 2.5);
    SetBranchValue(branch, FinalPresettingField, 3.5);
    SetBranchValue(branch, InitialFlowField, 310);
    EXPECT_EQ(CheckBranch(branch, 0, {}).Verdict, FlowVerdict::NotMeasured);
}

TEST(CommissioningCheck, TheBandDecides) {
    const TBranch branch = Branch(100, 94);
    EXPECT_EQ(CheckBranch(branch, 0, {-10, 10}).Verdict, FlowVerdict::Within);
    EXPECT_EQ(CheckBranch(branch, 0, {-5, 15}).Verdict, FlowVerdict::Under);
    EXPECT_EQ(CheckBranch(branch, 0, {-6, 0}).Verdict, FlowVerdict::Within);
}

TEST(CommissioningCheck, SummaryCountsAndOverallVerdict) {
    const struct {
        const char* Name;
        std::unique_ptr<TProject> Project;
        ProjectVerdict Verdict;
    } cases[] = {
        {"all within", ProjectOf({{100, 100}, {200, 205}}), ProjectVerdict::Balanced},
        {"no design flow is left out", ProjectOf({{100, 100}, {NoValue, 50}}),
         ProjectVerdict::Balanced},
        {"one not measured", ProjectOf({{100, 100}, {200, NoValue}}), ProjectVerdict::NotBalanced},
        {"one over", ProjectOf({{100, 100}, {200, 300}}), ProjectVerdict::NotBalanced},
        {"empty project", ProjectOf({}), ProjectVerdict::NothingToCheck},
        {"no design flows", ProjectOf({{NoValue, 50}, {0, 10}}), ProjectVerdict::NothingToCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Summarize(CheckProject(*c.Project, {})).Verdict, c.Verdict);
    }
}

TEST(CommissioningCheck, SummaryListsTheLargestDeviationsFirst) {
    const auto project =
        ProjectOf({{100, 101}, {100, 70}, {100, NoValue}, {100, 125}, {NoValue, 1}, {100, 95}});
    const TCheckSummary summary = Summarize(CheckProject(*project, {}), 3);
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
    const struct {
        const char* Text;
        bool Valid;
        double Lower, Upper;
    } cases[] = {
        {"-10,10", true, -10, 10}, {"-5,+15", true, -5, 15},  {" -2.5 , 2.5 ", true, -2.5, 2.5},
        {"0,0", true, 0, 0},       {"10,-10", false, 0, 0},   {"-100,10", false, 0, 0},
        {"-10", false, 0, 0},      {"-10,10,5", false, 0, 0}, {"a,b", false, 0, 0},
        {"-10,inf", false, 0, 0},  {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto band = ParseBand(QString::fromLatin1(c.Text));
        ASSERT_EQ(band.has_value(), c.Valid);
        if (!band) continue;
        EXPECT_EQ(band->LowerPercent, c.Lower);
        EXPECT_EQ(band->UpperPercent, c.Upper);
    }
}

}  // namespace
}  // namespace velkor
