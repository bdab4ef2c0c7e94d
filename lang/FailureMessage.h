#pragma once
// The one text the windows show for a failure of any operation.

#include <QString>

#include "fileio/Failure.h"

namespace velkor {

// The failure's text translated with the path in it, then in brackets the
// program's own reason translated with its argument; empty for success. The
// system's or the link's detail is not part of it (it is not translated): a
// window that shows it keeps it apart.
QString FailureMessage(const TFailure& failure);

}  // namespace velkor
