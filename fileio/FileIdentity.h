#pragma once
// Whether two names lead to one file on disk, so that an output never
// replaces one of the inputs it was made from: the device and inode decide,
// whatever symbolic or hard links lead there.

#include <QString>
#include <QStringList>

namespace velkor {

// True when both paths exist and are one file (same device and inode); a
// path that does not exist (yet) is compared by its cleaned absolute name.
bool SameFile(const QString& a, const QString& b);

// The first of inputs that writing output would replace; empty when none.
QString InputOverwrittenBy(const QString& output, const QStringList& inputs);

}  // namespace velkor
