#pragma once
// Writes a small valve database into an emulated instrument's flash, laid out
// as the upgrade script lays out the real one.

#include <cstring>
#include <string>
#include <vector>

#include "device/MemoryMap.h"
#include "device/ValveDatabase.h"
#include "sim/Emulator.h"

namespace velkor::test {

struct ValveSpec {
    std::string name;
    std::uint8_t typ = 0;
    float min = 0, max = 10;
};

struct MakerSpec {
    std::string name;
    std::vector<ValveSpec> valves;
};

// A maker with count valves named "<prefix>-<i>".
inline MakerSpec NumberedMaker(const std::string& name, int count, std::uint8_t typ = 0) {
    MakerSpec maker{name, {}};
    for (int i = 0; i < count; ++i)
        maker.valves.push_back({name.substr(0, 3) + "-" + std::to_string(i), typ});
    return maker;
}

inline void PutText(std::uint8_t* field, std::size_t n, const std::string& text) {
    std::memset(field, 0, n);
    std::memcpy(field, text.data(), std::min(n, text.size()));
}

inline TValve MakeValve(const std::string& maker, const ValveSpec& entry) {
    TValve v;
    PutText(v.Bytes.data(), TValve::NameSize, entry.name);
    PutText(v.Bytes.data() + TValve::DescOffset, TValve::DescSize, maker + "\x10" + entry.name);
    v.Bytes[TValve::TypOffset] = entry.typ;
    std::memcpy(v.Bytes.data() + TValve::MinOffset, &entry.min, 4);
    std::memcpy(v.Bytes.data() + TValve::MaxOffset, &entry.max, 4);
    return v;
}

// announcedMakers: what byte 0 of the table says (default: the makers given);
// more than 16 makers go into the table's bytes only as far as they fit.
inline void WriteValveDatabase(sim::TEmulator& emulator, const std::vector<MakerSpec>& makers,
                               int announcedMakers = -1) {
    std::vector<std::uint8_t> table(17, 0);
    table[0] = std::uint8_t(announcedMakers >= 0 ? announcedMakers : int(makers.size()));
    std::vector<std::uint8_t> names(16 * makers.size(), 0);
    std::vector<std::uint8_t> records;
    for (std::size_t m = 0; m < makers.size(); ++m) {
        if (m < 16) table[1 + m] = std::uint8_t(makers[m].valves.size());
        PutText(names.data() + 16 * m, 16, makers[m].name);
        for (const ValveSpec& entry : makers[m].valves) {
            const TValve v = MakeValve(makers[m].name, entry);
            records.insert(records.end(), v.Bytes.begin(), v.Bytes.end());
        }
    }
    emulator.Flash().Write(memory_map::ManufacturerTableAddress, table);
    emulator.Flash().Write(memory_map::ManufacturerNamesAddress, names);
    emulator.Flash().Write(memory_map::ValveRecordsAddress, records);
}

// Two makers: "Alpha" with a 0..6 presetting valve and a valve without
// presetting, "Beta" with three presetting valves.
inline std::vector<MakerSpec> DemoMakers() {
    return {{"Alpha", {{"A-Preset", 0, 0.0f, 6.0f}, {"A-Plain", 2, 0.0f, 0.0f}}},
            {"Beta", {{"B-One", 1, 1.0f, 8.0f}, {"B-Two", 1, 0.5f, 4.0f}, {"B-Three", 4}}}};
}

inline void FillDatabase(TValveDatabase& db, const std::vector<MakerSpec>& makers) {
    db.ManufacturerTable.fill(0);
    db.ManufacturerNames.fill(0);
    db.ManufacturerTable[0] = std::uint8_t(makers.size());
    int v = 0;
    for (std::size_t m = 0; m < makers.size(); ++m) {
        db.ManufacturerTable[1 + m] = std::uint8_t(makers[m].valves.size());
        PutText(db.ManufacturerNames.data() + 16 * m, 16, makers[m].name);
        for (const ValveSpec& entry : makers[m].valves)
            db.Valves[v++] = MakeValve(makers[m].name, entry);
    }
}

}  // namespace velkor::test
