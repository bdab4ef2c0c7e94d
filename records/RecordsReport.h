#pragma once
// The records table report: the current record's header on every page, then
// the table rows as the records window shows them, 60 rows on the first page
// and 61 on every later one.

#include <QList>
#include <QStringList>

#include "operation/OperationHost.h"
#include "output/Report.h"

namespace velkor {

struct TZaznam;

// A page break comes before every row whose number (from 1) is a multiple of this.
inline constexpr int ReportRowsPerPage = 61;

// Empties the report and builds the table report into it. table: the column
// heads, then one row per sample (RecordTableRows). At every page break the
// host, when given, shows "Print Preview, Page N", gets a turn and may stop
// the build there (OperationStopped); the lines built so far stay.
void BuildRecordsReport(TReport& report, const TZaznam& header, const QList<QStringList>& table,
                        TOperationHost* host = nullptr);

}  // namespace velkor
