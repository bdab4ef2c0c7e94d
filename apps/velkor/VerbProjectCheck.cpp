// velkor project check: is the installation balanced? Each branch's final
// flow against the tolerance band around its design flow, then the summary.
// The exit status answers the question for scripts: 0 balanced, 3 not
// balanced, 4 incomplete (some not measured or invalid, or nothing to judge),
// 1 when the file cannot be read, 2 for a usage error.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <iostream>
#include <optional>

#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "project/BranchFields.h"
#include "project/Commissioning.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

// These continue after FailureStatus (1) and UsageStatus (2), so a script can tell a verdict from
// a run that gave none.
inline constexpr int NotBalancedStatus = 3;
inline constexpr int IncompleteStatus = 4;

// The return after the switch catches a value outside the three cases, so that an unknown verdict
// never reads as 0, balanced.
int ExitStatus(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return 0;
        case ProjectVerdict::NotBalanced:
            return NotBalancedStatus;
        case ProjectVerdict::Incomplete:
            return IncompleteStatus;
    }
    return IncompleteStatus;
}

// JSON has no NaN or infinity, so these become null like an absent value. The first test is for
// presence, not for zero: 0.0 stays a number.
QJsonValue JsonNumber(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Flows mark absence with the NoValue number instead of an empty optional; without this test that
// number would appear in the output as a real flow.
QJsonValue JsonFlow(double flow) {
    return std::isfinite(flow) && flow != NoValue ? QJsonValue(flow) : QJsonValue(QJsonValue::Null);
}

// What both printers need. Project and Codec are references, so the objects they name must outlive
// it; in Check all of them are locals declared earlier.
struct CheckInput {
    const TProject& Project;
    const TDeviceTextCodec& Codec;
    TToleranceBand Band;
    int FlowUnit;
};

// Flows are written as stored, with "flow_unit" fixed to l/h; in.FlowUnit is not used, so
// --flow-unit does not change the JSON.
void PrintJson(const CheckInput& in, const std::vector<TBranchCheck>& checks,
               const TCheckSummary& summary) {
    QJsonArray branches;
    for (const TBranchCheck& check : checks) {
        // check.Branch counts from 0 and indexes the project's table; the output adds 1, so
        // Branches[0] appears as index 1.
        const TBranch& branch = in.Project.Branches[static_cast<std::size_t>(check.Branch)];
        branches.append(
            QJsonObject{{"index", check.Branch + 1},
                        {"name", BranchName(branch, in.Codec)},
                        {"requested_flow", JsonFlow(BranchValue(branch, RequestFlowField))},
                        {"final_flow", JsonFlow(BranchValue(branch, FinalFlowField))},
                        {"ratio_percent", JsonNumber(check.RatioPercent)},
                        {"deviation_percent", JsonNumber(check.DeviationPercent)},
                        {"verdict", VerdictKey(check.Verdict)}});
    }
    // Each verdict gets a key, even with a count of 0. The cast relies on the FlowVerdict values
    // running from 0 to FlowVerdictCount - 1, the same numbers that index Counts.
    QJsonObject counts;
    for (int v = 0; v < FlowVerdictCount; ++v)
        counts.insert(VerdictKey(static_cast<FlowVerdict>(v)), summary.Counts[v]);
    QJsonArray largest;
    for (const TBranchCheck& check : summary.LargestDeviations)
        largest.append(QJsonObject{{"index", check.Branch + 1},
                                   {"deviation_percent", JsonNumber(check.DeviationPercent)}});
    // QJsonObject keeps its keys sorted, so the output order is alphabetical, not the order
    // written here.
    const QJsonObject json{
        {"project", ProjectName(in.Project, in.Codec)},
        {"last_change", LastChange(in.Project, in.Codec)},
        {"flow_unit", "l/h"},
        {"band", QJsonObject{{"lower_percent", in.Band.LowerPercent},
                             {"upper_percent", in.Band.UpperPercent}}},
        {"branches", branches},
        {"summary", QJsonObject{{"branches", summary.Branches},
                                {"counts", counts},
                                {"largest_deviations", largest},
                                {"verdict", ProjectVerdictKey(summary.Verdict)}}}};
    std::cout << QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

void PrintReadable(const CheckInput& in, const std::vector<TBranchCheck>& checks,
                   const TCheckSummary& summary) {
    // The C locale gives the band, ratio and deviation figures a decimal point whatever the user's
    // system settings.
    const QLocale C = QLocale::c();
    std::cout << "Project:      " << Printable(ProjectName(in.Project, in.Codec)) << "\n"
              << "Last change:  " << Printable(LastChange(in.Project, in.Codec)) << "\n"
              << "Band:         " << BandEdgeFigure(in.Band.LowerPercent, C).toStdString()
              << " % to " << BandEdgeFigure(in.Band.UpperPercent, C).toStdString() << " %\n\n";
    // With no branches the table is left out, heading included, but the counts and the verdict
    // still follow.
    if (!checks.empty()) {
        std::vector<QStringList> rows{{"#", "Name", FlowCaption("Requested flow", in.FlowUnit),
                                       FlowCaption("Final flow", in.FlowUnit), "Ratio %",
                                       "Deviation %", "Verdict"}};
        for (const TBranchCheck& check : checks) {
            const TBranch& branch = in.Project.Branches[static_cast<std::size_t>(check.Branch)];
            rows.push_back({QString::number(check.Branch + 1), BranchName(branch, in.Codec),
                            FormatFlow(BranchValue(branch, RequestFlowField), in.FlowUnit),
                            FormatFlow(BranchValue(branch, FinalFlowField), in.FlowUnit),
                            RatioFigure(check, C), DeviationFigure(check, C),
                            VerdictText(check.Verdict)});
        }
        // Of the seven columns the first two (number and name) and the last (verdict) are
        // left-aligned, which leaves the four figures right-aligned. A column added above must be
        // added to heading and rows alike, and these numbers checked.
        PrintTable(rows, 2, 1);
        std::cout << "\n";
    }
    std::cout << "Branches:     " << summary.Branches << "\n";
    // Padding to 18 characters lines the counts up: a text of 12 gets 6 spaces. Longer texts are
    // not cut.
    for (int v = 0; v < FlowVerdictCount; ++v)
        std::cout
            << "  "
            << QString(VerdictText(static_cast<FlowVerdict>(v))).leftJustified(18).toStdString()
            << summary.Counts[v] << "\n";
    if (!summary.LargestDeviations.empty()) {
        std::cout << "Largest deviations:";
        for (const TBranchCheck& check : summary.LargestDeviations)
            std::cout << "  #" << check.Branch + 1 << " " << DeviationFigure(check, C).toStdString()
                      << " %";
        std::cout << "\n";
    }
    std::cout << "Verdict:      " << ProjectVerdictText(summary.Verdict) << "\n";
}

}  // namespace

// Declared in Verb.h for other verbs too, so it has to stand outside the unnamed namespaces around
// it. The default goes through the same parser as a given value, and UsageError does not return,
// so the band is present at the end.
TToleranceBand TakeBand(const Args& args) {
    const std::string text = TakeOption(args, "--band", "-10,10");
    const auto band = ParseBand(QString::fromStdString(text));
    if (!band)
        UsageError(
            "--band takes LOW,HIGH in percent, LOW from above -100 to 0, HIGH from 0 to 1000 (\"" +
            text + "\")");
    return *band;
}

namespace {

int Check(const Args& args) {
    // Options are taken before the file argument is counted, so a bad option value is reported
    // ahead of a missing file.
    const bool json = TakeFlag(args, "--json");
    // Without --flow-unit this follows Velkordesk's settings, so the readable table can differ
    // between users for the same file.
    const int flowUnit = TakeUnitOptions(args).Flow;
    TDeviceTextCodec codec;
    // Set before the file is read, as the codec is used for reading and again for the names
    // printed. The fallback 3 is English.
    codec.DeviceLanguage = static_cast<std::uint16_t>(TakeDeviceLanguageOption(args, 3));
    const TToleranceBand band = TakeBand(args);
    if (args.size() != 1) UsageError("project check needs one FILE.proj");
    const QString path = QString::fromStdString(args.front());

    TProjectDocument document;
    int branches = 0;
    // Fills the document's project in place and counts the branches in the file. A failure ends
    // the verb before anything reaches standard output.
    const TFailure read = ReadProjectFile(document.Project(), path, codec, &branches);
    if (read.Failed()) return Fail(TerminalMessage(read));
    // The notes go to standard error, so the output of --json stays valid JSON.
    WarnAboutBranchesLeftOut(path, branches);
    const CheckInput in{document.Project(), codec, band, flowUnit};
    // Both output forms and the exit status come from this one set of checks, so they cannot
    // disagree, and --json leaves the status unchanged.
    const std::vector<TBranchCheck> checks = CheckProject(in.Project, in.Band);
    const TCheckSummary summary = Summarize(checks);
    if (json)
        PrintJson(in, checks, summary);
    else
        PrintReadable(in, checks, summary);
    return ExitStatus(summary.Verdict);
}

// The std::string is needed for + to join the texts, as two character arrays cannot be added. The
// options listed last are the ones main accepts, so an option read in Check must be named there
// too.
const VerbRegistration check(
    "project check",
    "project check FILE.proj [--band LOW,HIGH] [--json] [--flow-unit N] [--device-language N]\n"
    "                            judge each branch's final flow against the band around its\n"
    "                            design flow (default -10,10 %); exit 0 balanced, 3 not\n"
    "                            balanced, 4 incomplete (not measured, invalid values or\n"
    "                            nothing to judge), 1 failure, 2 usage\n" +
        std::string(DeviceLanguageHelp),
    {{"json"}, {"band", "LOW,HIGH"}, FlowUnitOption, {"device-language", "N"}}, Check);

}  // namespace

}  // namespace velkor::cli
