#pragma once
// The sections of the handover report, each drawn onto the current page:
// the first page (project and summary), a page of the branch table, a
// record's page. Internal to the report.

#include <optional>
#include <vector>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "fileio/FileError.h"
#include "handover/HandoverPage.h"
#include "project/Commissioning.h"
#include "records/RecordSeries.h"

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

// The table of every branch checked. Its columns are fitted once, at the
// first page drawn, to every row of the report, so that they stand alike on
// every page; valve names are read in the code page the input names.
class TBranchTable {
  public:
    TBranchTable(const THandoverInput& input, const std::vector<TBranchCheck>& checks);
    TBranchTable(const TBranchTable&) = delete;
    TBranchTable& operator=(const TBranchTable&) = delete;

    // The rows [first, end) of the table, with the column heads above them.
    void DrawPage(THandoverPainter& page, int first, int end, bool firstTablePage);

  private:
    const THandoverInput& in_;
    const std::vector<TBranchCheck>& checks_;
    TDeviceTextCodec valveCodec_;
    std::optional<TValveDatabase> valveCopy_;
    const TValveDatabase& valves_;
    std::vector<double> widths_;

    std::vector<QString> Cells(const TBranchCheck& check) const;
    void FitColumns(THandoverPainter& page);
};

// A record's page as drawn: its header and what its samples come to; where
// its description names a branch, the record's mean flow judged against
// that branch's design flow.
struct THandoverRecordPage {
    TZaznam Header;
    TRecordSeries Series;
    std::optional<TBranchCheck> Branch;
};
// Reads the record's file, if it is one; a file that does not read fails.
TFailure ReadRecordPage(const THandoverInput& input, const THandoverRecord& record,
                        THandoverRecordPage& page);
void DrawRecordPage(THandoverPainter& page, const THandoverInput& input,
                    const THandoverRecordPage& record);

}  // namespace velkor
