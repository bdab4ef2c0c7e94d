/*
 * Returns false at once, so both indices stay as they came.
 */
#include "UnitChoice.h"

namespace velkor {

bool RunUnitDialog(QWidget*, int&, int&) { return false; }

}  // namespace velkor
