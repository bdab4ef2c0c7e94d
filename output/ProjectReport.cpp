/*
 * Builds the text report of a project page by page. One builder holds the report, the source and
 * the translated captions; for each block it writes a head and then the branches, filling a line
 * cell by cell before flushing it. Between blocks come the page break and the host's turn, where a
 * stop leaves by exception.
 */
#include "output/ProjectReport.h"

#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "project/Project.h"
#include "units/Units.h"

namespace velkor {

namespace {

// One more than the 82 characters of a flow line: two labels of 23 and two cells of 18.
const QString Rule = QString(83, u'-');

// The captions, translated once per report rather than once per branch.
struct TProjectCaptions {
    QString Project = Translate("Project");
    QString Page = Translate("Page");
    QString LastChange = Translate("Last change");
    QString Branch = Translate("Branch");
    QString Valve = Translate("Valve");
    QString RequestedFlow = Translate("Requested flow");
    QString InitialFlow = Translate("Initial flow");
    QString FinalFlow = Translate("Final flow");
    QString InitialPresetting = Translate("Initial presetting");
    QString FinalPresetting = Translate("Final presetting");
};

class TProjectReportBuilder {
  public:
    TProjectReportBuilder(TReport& report, const TProjectReportSource& source)
        : r_(report),
          s_(source),
          unit_(QStringLiteral(" ") + FlowUnitName(source.FlowUnit) + "  ") {}

    void BlockHead(int page) {
        r_.AddReportLine(QStringLiteral(" "));
        r_.AddReportLine(QStringLiteral(" "));
        r_.AddLabel(c_.Project);
        r_.AddCellLeft(ProjectName(s_.Project, s_.Codec));
        // Two blank cells put the page number at column 77, after a label of 23 and three cells of
        // 18. A longer project name pushes it right, where the line is cut at 95.
        r_.AddCellLeft(QStringLiteral(" "));
        r_.AddCellLeft(QStringLiteral(" "));
        r_.AddCellLeft(c_.Page + " " + QString::number(page));
        r_.FlushReportLine();
        r_.AddReportLine(Rule);
        r_.AddLabel(c_.LastChange);
        r_.AddCellLeft(LastChange(s_.Project, s_.Codec));
        r_.FlushReportLine();
    }

    void Branch(const TBranch& branch) {
        r_.AddReportLine(Rule);
        r_.AddLabel(c_.Branch);
        r_.AddCellLeft(BranchName(branch, s_.Codec));
        r_.FlushReportLine();

        const int valve = branch.Valve_Index;
        r_.AddLabel(c_.Valve);
        r_.AddCellRight(s_.Valves.ManufacturerNameOfValve(valve).trimmed() + " " +
                        s_.Valves.ValveName(valve).trimmed());
        r_.FlushReportLine();

        r_.AddLabel(c_.RequestedFlow);
        r_.AddCellLeft(FlowText(branch.Request_Flow));
        r_.FlushReportLine();
        r_.AddLabel(c_.InitialFlow);
        r_.AddCellLeft(FlowText(branch.Initial_Flow));
        r_.AddLabel(c_.FinalFlow);
        r_.AddCellLeft(FlowText(branch.Final_Flow));
        r_.FlushReportLine();
        r_.AddLabel(c_.InitialPresetting);
        r_.AddCellLeft(FormatPresetting(branch.Initial_Presetting));
        r_.AddLabel(c_.FinalPresetting);
        r_.AddCellLeft(FormatPresetting(branch.Final_Presetting));
        r_.FlushReportLine();
        r_.FlushReportLine();
    }

  private:
    TReport& r_;
    const TProjectReportSource& s_;
    const TProjectCaptions c_;
    const QString unit_;

    // An unmeasured flow prints nothing: a lone " l/h" reads like "1/h" on paper.
    QString FlowText(double litresPerHour) const {
        const QString value = FormatFlow(litresPerHour, s_.FlowUnit);
        return value.isEmpty() ? value : value + unit_;
    }
};

}  // namespace

void BuildProjectReport(TReport& report, const TProjectReportSource& source, TOperationHost* host) {
    report.Clear();
    // Stands for the empty line that AddPageBreak puts at the top of the later pages.
    report.AddReportLine(QStringLiteral(" "));
    TProjectReportBuilder builder(report, source);
    const int count = BranchCount(source.Project);
    int page = 1;
    for (int start = 0; start < count; start += ReportBranchesPerPage) {
        builder.BlockHead(page);
        const int end = std::min(count, start + ReportBranchesPerPage);
        for (int i = start; i < end; ++i)
            builder.Branch(source.Project.Branches[static_cast<std::size_t>(i)]);
        // Leaves before the page break, so that 20 branches make two pages and not a third, empty
        // one.
        if (end >= count) break;
        report.AddPageBreak();
        ++page;
        if (host) {
            host->ShowProgress(end * 100 / count);
            host->ProcessEvents();
            // Asked after ProcessEvents, so that a stop requested during those events takes effect
            // at this page break.
            if (host->StopRequested()) throw OperationStopped{};
        }
    }
}

}  // namespace velkor
