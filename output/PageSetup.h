#pragma once
// The page set-up dialog for the printout margins (millimetres).

#include "output/PrintSettings.h"

class QWidget;

namespace velkor {

// True when the user confirmed; the margins then hold the dialog's values.
bool ChoosePageMargins(QWidget* owner, TPageMargins& margins);

}  // namespace velkor
