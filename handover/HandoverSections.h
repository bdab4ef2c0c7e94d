#pragma once
// The sections of the handover report, each drawn onto the current page:
// the first page (project and summary), a page of the branch table, a
// record's page. Internal to the report.

#include <vector>

#include "handover/HandoverPage.h"
#include "project/Commissioning.h"

namespace velkor {

struct THandoverInput;
struct THandoverRecord;

void DrawCoverPage(THandoverPainter& page, const THandoverInput& input,
                   const TCheckSummary& summary);

// How many branch rows a page of the table holds: the first table page also
// carries the section's heading. Rows all have one height, so the page count
// is known before anything is drawn.
struct TBranchTablePlan {
    int FirstPageRows = 1;
    int PageRows = 1;
    int Pages(int branches) const;
    // The first branch on a table page (from 0).
    int FirstRowOf(int tablePage) const;
};
TBranchTablePlan BranchTablePlan(const THandoverGeometry& geometry);

// The rows [first, end) of the table, with the column heads above them.
void DrawBranchTablePage(THandoverPainter& page, const THandoverInput& input,
                         const std::vector<TBranchCheck>& checks, int first, int end,
                         bool firstTablePage);

void DrawRecordPage(THandoverPainter& page, const THandoverInput& input,
                    const THandoverRecord& record);

}  // namespace velkor
