#pragma once
// The marks of the commissioning verdicts in the tree and on the pages. Each
// verdict has its own shape (a tick, an arrow up or down, a question mark, a
// dash, a cross; for the project a bang or three dots), so that the mark does not rest on colour
// alone; the verdict's text always goes beside it for screen readers.

#include <QIcon>
#include <QString>

#include "project/Commissioning.h"

namespace velkor {

// Drawn anew at each call: keep the icons where they are used often.
QIcon VerdictIcon(FlowVerdict verdict);
QIcon ProjectVerdictIcon(ProjectVerdict verdict);

// "103.2 %" in the locale's format; empty without a ratio.
QString RatioText(const TBranchCheck& check);
// "-10 % to +10 %" in the locale's format, with a translated "to".
QString BandText(const TToleranceBand& band);

}  // namespace velkor
