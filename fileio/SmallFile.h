#pragma once
// Reading a small file whole (settings, a language list) without trusting
// what the name leads to: a FIFO would block the open or the read for ever,
// a device such as /dev/zero never ends, and a huge file would take the
// memory and the time of a start. Only a regular file up to a size cap is read.

#include <QByteArray>
#include <QString>

#include "fileio/FileError.h"

namespace velkor {

// The cap of settings files: far beyond what a program writes there.
inline constexpr qint64 SettingsFileCap = qint64(1) << 20;

struct TSmallFile {
    QByteArray Bytes;
    // NotFound when there is no file; ReadFailed with its reason when the
    // name leads to something other than a regular file, or to a file larger
    // than the cap; Bytes are empty then.
    TFailure Failure;

    bool Missing() const { return Failure.Code == FileErrorCode::NotFound; }
};

TSmallFile ReadSmallFile(const QString& path, qint64 cap = SettingsFileCap);

}  // namespace velkor
