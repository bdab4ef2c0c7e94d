#pragma once
// The commissioning handover report: a PDF an engineer signs and hands to the
// client. A first page with the project, the report's date, the tolerance
// band, the engineer and the summary of the commissioning check; a table of
// every branch, its column heads on every page; for each record given, its
// header, statistics and pressure and flow charts. "Page n of m" on every
// page, texts in the user's language, values in the user's units, A4 or Letter
// as the locale measures. QtGui only: the window and the command-line tool
// both call it.

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "operation/OperationHost.h"
#include "operation/Result.h"
#include "project/Commissioning.h"
#include "records/Records.h"
#include "units/Units.h"

namespace velkor {

class TDeviceTextCodec;
class TValveDatabase;
struct TProject;

// One measurement record: its header and its samples in the order taken, or
// a record file, read only when the report draws its page.
struct THandoverRecord {
    TZaznam Header;
    std::vector<TZaznamData> Samples;
    QString File;  // when set, the header and samples are the file's
};

// The current record of a store, as a record file or the instrument left it.
THandoverRecord HandoverRecordOf(const TRecordStore& store);
// A record file, named only: its page reads it.
THandoverRecord HandoverRecordFile(const QString& path);

struct THandoverInput {
    THandoverInput(const TProject& project, const TDeviceTextCodec& codec,
                   const TValveDatabase& valves)
        : Project(project), Codec(codec), Valves(valves) {}

    const TProject& Project;
    const TDeviceTextCodec& Codec;  // the project's texts
    const TValveDatabase& Valves;   // manufacturer and valve names
    TUnits Units;
    TToleranceBand Band;
    QString Engineer;
    QString Company;
    QString Client;  // optional, as the site
    QString Site;
    // The instrument language whose code page the valve names were read in;
    // none: the codec's.
    std::optional<std::uint16_t> ValveLanguage;
    QDateTime ReportTime = QDateTime::currentDateTime();
    std::vector<THandoverRecord> Records;
};

// Letter where the locale measures in US units, A4 everywhere else.
QPageSize::PageSizeId HandoverPageSize(const QLocale& locale = QLocale());

// The number of pages the report of the input makes on the page size.
int HandoverPageCount(const THandoverInput& input, QPageSize::PageSizeId size);

// Writes the report through a temporary that replaces the file only when the
// whole PDF was written; on failure (a record file that does not read among
// them) the old file stays and the failure says why. Record files are read
// one at a time as their pages are drawn.
// The host, when given, sees the progress and gets a turn at every page and
// before the file is replaced; a stop it asks for ends the report there
// (OperationStopped) and writes nothing. The fault is for tests.
TResult<> WriteHandoverReport(const THandoverInput& input, const QString& pdfPath,
                              TOperationHost* host = nullptr, const TSaveFault& fault = {});

}  // namespace velkor
