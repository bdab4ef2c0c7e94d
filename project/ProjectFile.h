#pragma once
// The ".proj" file: the project as a small document with one element per line,
// every value in internal units (l/h, Pa).

#include <QString>

#include "device/DeviceText.h"
#include "fileio/FileError.h"
#include "project/Project.h"

namespace velkor {

class CXmlSave;

struct TProjectFileResult {
    bool Ok = false;
    // Why the file could not be read or written: for the windows.
    TFileError Error;
    // The same in English, one line: for the terminal.
    QString Reason;
    explicit operator bool() const { return Ok; }
};

// Writes the project through a temporary that replaces the file only when
// everything was written; on failure an existing file stays whole.
TProjectFileResult WriteProjectFile(const TProject& project, const QString& path,
                                    const TDeviceTextCodec& codec);
TProjectFileResult WriteProjectFile(const TProject& project, const QString& path,
                                    const TDeviceTextCodec& codec, CXmlSave& writer);

// Replaces the project by the file's content. Elements missing from the file
// keep the values the project had; the stored branch count is not trusted,
// the <Branch> elements are counted (at most MaxBranches). On failure the
// project stays exactly as it was.
TProjectFileResult ReadProjectFile(TProject& project, const QString& path,
                                   const TDeviceTextCodec& codec);

}  // namespace velkor
