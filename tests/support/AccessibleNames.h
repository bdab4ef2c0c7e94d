#pragma once
// What a screen reader finds in a window: every control a keyboard user can
// reach must read as its caption.

#include <QStringList>

class QWidget;

namespace velkor::test {

// The focusable controls of root's window under root (root included) whose
// accessible name is empty, each as "class objectName", for a test's failure
// message. Hidden controls count too: a page not shown now is shown later.
QStringList UnnamedControls(QWidget* root);

// The accessible name of a widget as assistive technology reads it.
QString AccessibleName(QWidget* widget);

}  // namespace velkor::test
