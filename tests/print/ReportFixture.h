/*
 * Builders that fill a project, a valve database and a record store with predictable contents, so
 * report tests can work out the expected text by hand. Each one writes into plain in-memory
 * objects and reads no files. The page-break counter works on the finished report lines instead.
 */
#pragma once
// Small projects, valve databases and records for the report tests.

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "project/Project.h"
#include "records/Records.h"
#include "tests/units/QStringPrinter.h"

namespace velkor::test {

inline void PutName(std::uint8_t* field, const std::string& text) {
    std::memset(field, 0, 16);
    // A longer name is cut to 16 bytes, and one of exactly 16 leaves no zero byte at the end of
    // the field.
    std::memcpy(field, text.data(), std::min<std::size_t>(16, text.size()));
}

// Makers with their valve names, valves numbered in order across makers.
inline void FillValves(
    TValveDatabase& db,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& makers) {
    db.ManufacturerTable.fill(0);
    db.ManufacturerNames.fill(0);
    // Entry 0 holds the number of makers and entry 1 + m the valve count of maker m, so makers
    // with 2 and 3 valves give 2, 2, 3.
    db.ManufacturerTable[0] = std::uint8_t(makers.size());
    std::size_t v = 0;
    for (std::size_t m = 0; m < makers.size(); ++m) {
        db.ManufacturerTable[1 + m] = std::uint8_t(makers[m].second.size());
        PutName(db.ManufacturerNames.data() + 16 * m, makers[m].first);
        // v runs on across makers: after a first maker with 2 valves, the second one's start at
        // Valves[2].
        for (const std::string& name : makers[m].second) PutName(db.Valves[v++].Bytes.data(), name);
    }
}

inline std::unique_ptr<TProject> MakeProject(const TDeviceTextCodec& codec, int branches) {
    auto project = std::make_unique<TProject>();
    ResetProject(*project);
    SetProjectName(*project, codec, "Site");
    SetLastChange(*project, codec, "1.2.2026 10:30");
    for (int i = 0; i < branches; ++i) {
        const int index = InsertBranch(*project, i - 1);
        InitBranch(*project, index);
        SetBranchName(project->Branches[std::size_t(index)], codec, QString("B%1").arg(i + 1));
    }
    return project;
}

// A record of n samples, taken 10 s apart, pressures in Pa and flows in l/h.
inline void FillRecord(TRecordStore& store, int samples) {
    store.CurrentHeader = {"Riser A", "Corlatek", "Clara DN65", "6.00", 0, 0, 20};
    std::vector<TZaznamData> data;
    // A negative count would turn into a huge size_t, so it is clamped to 0.
    data.reserve(static_cast<std::size_t>(std::max(samples, 0)));
    // Sample 7 gets the time 12:01:10, pressure 12507 and flow 157; times stay valid up to 360
    // samples.
    for (int i = 0; i < samples; ++i)
        data.push_back(
            {0, "08.12.2026",
             QString("12:%1:%2").arg(i / 6, 2, 10, QChar('0')).arg(i % 6 * 10, 2, 10, QChar('0')),
             QString::number(12500 + i), QString::number(150 + i)});
    store.ReplaceSamples(std::move(data));
    store.CurrentRecord = 0;
}

inline int CountPageBreaks(const QStringList& lines) {
    int breaks = 0;
    // Only a line that is exactly one form feed counts, adding 1.
    for (const QString& line : lines) breaks += line == QStringLiteral("\f");
    return breaks;
}

}  // namespace velkor::test
