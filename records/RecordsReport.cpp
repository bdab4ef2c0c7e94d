/*
 * Lays the records table out as report pages. BuildRecordsReport empties the report, writes a page
 * header and adds one line per table row; where a new page starts it first reports to the host,
 * then breaks the page and writes the header again with the next number. Row 0 of the table
 * supplies the column heads repeated in each header.
 */
#include "records/RecordsReport.h"

#include "lang/Lang.h"
#include "records/Records.h"

namespace velkor {

namespace {

constexpr int ReportColumns = 5;  // the fifth is always blank: the table has four
const QString Rule = QString(ReportColumns * ReportCellWidth, u'-');

void AddCells(TReport& report, const QStringList& row) {
    // value() gives an empty string past the end of the row, so a short row, or a table without
    // heads, still fills the five columns.
    for (int c = 0; c < ReportColumns; ++c) report.AddCellRight(row.value(c));
    report.FlushReportLine();
}

void AddLabelled(TReport& report, const QString& label, const QString& value) {
    report.AddLabel(label);
    report.AddCellLeft(value);
    report.FlushReportLine();
}

void AddPageHeader(TReport& report, const TZaznam& header, const QStringList& heads, int page) {
    report.AddCellLeft(Translate("Records"));
    for (int i = 0; i < 3; ++i) report.AddCellLeft(QStringLiteral(" "));
    report.AddCellLeft(Translate("Page") + " " + QString::number(page));
    report.FlushReportLine();
    report.AddReportLine(Rule);
    AddLabelled(report, Translate("Description"), header.Description);
    AddLabelled(report, Translate("Valve"), header.Valve_Manufacturer);
    AddLabelled(report, Translate("Type"), header.Valve_Type);
    AddLabelled(report, Translate("Presetting"), header.Presetting);
    report.AddReportLine(Rule);
    AddCells(report, heads);
    report.AddReportLine(Rule);
}

}  // namespace

void BuildRecordsReport(TReport& report, const TZaznam& header, const QList<QStringList>& table,
                        TOperationHost* host) {
    report.Clear();
    const QStringList heads = table.value(0);
    report.AddReportLine(QStringLiteral(" "));
    int page = 1;
    AddPageHeader(report, header, heads, page);
    for (qsizetype r = 1; r < table.size(); ++r) {
        if (r % ReportRowsPerPage == 0) {
            // The number shown is that of the page just filled: at row 61 the status says page 1,
            // then page 2 starts. A stop is thrown before the break, so the report does not end in
            // an empty page.
            if (host) {
                host->ShowStatus(Translate("Print Preview") + ", " + Translate("Page") + " " +
                                     QString::number(page),
                                 StatusKind::Progress);
                host->ProcessEvents();
                if (host->StopRequested()) throw OperationStopped{};
            }
            ++page;
            report.AddPageBreak();
            AddPageHeader(report, header, heads, page);
        }
        AddCells(report, table[r]);
    }
}

}  // namespace velkor
