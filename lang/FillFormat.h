#pragma once

#include <QString>

namespace velkor {

// Puts the argument in place of the first "%s" and turns "%%" into "%". The
// pattern is a translation read from a file, so it is never handed to printf.
QString FillFormat(const QString& pattern, const QString& argument);

}  // namespace velkor
