#pragma once
// The project report of "Print...": blocks of 10 branches, one block a page,
// each branch with its valve, flows and presettings.

#include "operation/OperationHost.h"
#include "output/Report.h"

namespace velkor {

class TDeviceTextCodec;
class TValveDatabase;
struct TProject;

inline constexpr int ReportBranchesPerPage = 10;

struct TProjectReportSource {
    const TProject& Project;
    const TDeviceTextCodec& Codec;  // the project's texts
    // Valve names only: the report leaves the current valve as it was.
    const TValveDatabase& Valves;
    int FlowUnit;
};

// Empties the report and builds the project report into it. The host, when
// given, gets a turn at every page break and may stop the build there
// (OperationStopped); the lines built so far stay.
void BuildProjectReport(TReport& report, const TProjectReportSource& source,
                        TOperationHost* host = nullptr);

}  // namespace velkor
