#pragma once
// Runs the unit dialog for the main window: the indices go in, and come back
// changed only when the user confirmed.

class QWidget;

namespace velkor {

bool RunUnitDialog(QWidget* owner, int& flowUnit, int& pressureUnit);

}  // namespace velkor
