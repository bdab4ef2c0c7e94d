// Reading the valve database from the instrument's flash.

#include <algorithm>

#include "device/MemoryMap.h"
#include "device/ValveDatabase.h"

namespace velkor {

namespace {

// Fills the manufacturer table first, then the names, since the number of names to read comes from
// the table. It must run before ReadValves, which asks fresh for its valve count.
void ReadTables(TDeviceSession& session, TFix64& link, TValveDatabase& fresh, bool& cut) {
    session.Show(session.TranslateEllipsis("Reading manufacturers"));
    link.ReadFlash(memory_map::ManufacturerTableAddress, fresh.ManufacturerTable.data(),
                   std::uint16_t(TValveDatabase::TableSize));
    // Shown before the cut, so this is the number the instrument sent, even when fewer
    // manufacturers are kept.
    session.Show(session.TranslateColon("Number of manufacturers") +
                 QString::number(fresh.ManufacturerTable[0]));
    const auto asRead = fresh.ManufacturerTable;
    cut = fresh.CutToFit();
    // Counts beyond the manufacturers in use stay as the instrument sent them;
    // only the names beyond them are zero.
    const auto unused = std::ptrdiff_t(1 + fresh.ManufacturerCount());
    // Entry 0 holds the number of manufacturers, so the entries in use run from 0 to that number.
    // With 3 manufacturers unused is 4: entries 0 to 3 keep what the cut left, and those from 4 on
    // get back the values in asRead.
    std::copy(asRead.begin() + unused, asRead.end(), fresh.ManufacturerTable.begin() + unused);
    const int manufacturers = fresh.ManufacturerCount();

    session.Show(session.TranslateEllipsis("Reading manufacturer names"));
    link.ReadFlash(memory_map::ManufacturerNamesAddress, fresh.ManufacturerNames.data(),
                   std::uint16_t(TValveDatabase::NameSize * manufacturers));
    session.Show(session.Translate("Manufacturers were read"));
}

void ReadValves(TDeviceSession& session, TFix64& link, TValveDatabase& fresh) {
    session.Show(session.TranslateEllipsis("Reading valves"));
    const int count = fresh.ValveCount();
    const QString total = "/" + QString::number(count);
    for (int i = 0; i < count; ++i) {
        link.ReadFlash(memory_map::ValveRecordsAddress + std::uint32_t(TValve::Size * i),
                       fresh.Valves[i].Bytes.data(), std::uint16_t(TValve::Size));
        session.Show(
            session.TranslateSpaced("Reading Valves from device") + QString::number(i + 1) + total,
            StatusKind::Progress);
        // Whole percent, rounded down: 3 valves give 33, 66 and 100. With no valves the loop body
        // never runs, so count is not zero here.
        session.ShowProgress(100 * (i + 1) / count);
        session.ProcessEvents();
    }
}

}  // namespace

// Reads into the caller's fresh and stops there: no database is replaced and no cache is written.
// After a failure fresh may be partly filled, so it is fit for AdoptValveDatabase only when the
// result is good.
TResult<ValveReadResult> ReadValveDatabaseCopy(TDeviceSession& session, TOperationHost& host,
                                               TValveDatabase& fresh) {
    ValveReadResult result;
    const TResult<> run = session.Run(host, [&](TFix64& link) {
        ReadTables(session, link, fresh, result.Cut);
        ReadValves(session, link, fresh);
    });
    if (!run.Ok()) return TResult<ValveReadResult>::EndOf(run);
    return result;
}

void AdoptValveDatabase(ValveReadResult& result, TValveDatabase& database, TValveDatabase fresh,
                        const QString& cacheFolder) {
    database = std::move(fresh);
    // The cache is written from database, so the move has to come first. A failed write does not
    // undo the move; it only shows in CacheWritten.
    result.CacheWritten = database.WriteValveCache(cacheFolder);
}

TResult<ValveReadResult> ReadValveDatabase(TDeviceSession& session, TValveDatabase& database,
                                           const QString& cacheFolder) {
    // Into a fresh copy: a failed read leaves the tables in use as they were.
    TValveDatabase fresh(database.Codec());
    ValveReadResult result;
    const TResult<> run = session.Run([&](TFix64& link) {
        ReadTables(session, link, fresh, result.Cut);
        ReadValves(session, link, fresh);
    });
    if (!run.Ok()) return TResult<ValveReadResult>::EndOf(run);
    AdoptValveDatabase(result, database, std::move(fresh), cacheFolder);
    // The counts come from database because fresh has been moved from by now.
    if (result.Cut)
        session.Show(session.TranslateColon("The valve database was cut to what fits") +
                     QString::number(database.ManufacturerCount()) + " / " +
                     QString::number(database.ValveCount()));
    // A missing cache is reported, but the read still counts as a success.
    if (!result.CacheWritten)
        session.Show(session.TranslateBang("The valve cache files could not be written"),
                     StatusKind::Failure);
    return result;
}

}  // namespace velkor
