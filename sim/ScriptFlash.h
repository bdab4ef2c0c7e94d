#pragma once
// Applies an upgrade script's writing pass straight to the simulated flash,
// with the instrument's own rules (erase per block, writes only clear bits),
// so a fresh simulator can hold a valve database without a full upgrade.

#include <QString>

namespace velkor::sim {

class TEmulator;

// The script file at path, or the bundled one for an empty path. Throws
// std::runtime_error naming the script when it cannot be opened or parsed.
void ApplyScriptToFlash(const QString& path, TEmulator& emulator);

}  // namespace velkor::sim
