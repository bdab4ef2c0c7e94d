#pragma once
// Options > Commissioning...: the tolerance band of the commissioning check,
// the engineer and company named on the handover report, and the client and
// site it names when they are given.

#include <QWidget>

#include "mainwin/Settings.h"

namespace velkor {

// True when the user confirmed; the settings then hold the choice (the band
// a valid one, the names without outer blanks).
bool EditCommissioning(QWidget* parent, TCommissioningSettings& settings);

}  // namespace velkor
