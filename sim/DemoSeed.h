#pragma once
// Brings a simulated instrument into a state worth showing: an English
// configuration block announcing one project, a project of a dozen branches
// that name valves of the valve database found in flash, and a few
// measurement records in the record area.

#include "sim/Emulator.h"

namespace velkor::sim {

struct DemoSummary {
    int branches = 0;
    int records = 0;
    int samples = 0;
    int valvesInFlash = 0;  // 0: no valve database found, generic valve texts used
};

DemoSummary SeedDemo(TEmulator& emulator);

}  // namespace velkor::sim
