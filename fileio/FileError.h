#pragma once
// The file domain of TFailure: why a file could not be read or written, a code
// and the file's name. The system's own words go into Detail.

#include <QString>

#include "fileio/Failure.h"

namespace velkor {

enum class FileErrorCode {
    DiskFull = 1,  // no space left on the disk, or the user's quota is used up
    AccessDenied,  // no permission, or a read-only file system
    NotFound,      // the file or its folder does not exist
    Damaged,       // the file was read but its content cannot be used
    WriteFailed,   // any other failure while writing
    ReadFailed,    // any other failure while reading
};
constexpr FailureDomain DomainOf(FileErrorCode) { return FailureDomain::File; }

// The English text of the code, with "%s" where the file name goes.
const char* FileErrorText(FileErrorCode code);

// A failure of the file domain; reason, when given, is the program's own
// English text with "%s" for argument.
TFailure FileFailure(FileErrorCode code, const QString& path, const QString& detail = {},
                     const char* reason = nullptr, const QString& argument = {});

// The code of an errno value reported by a failed write.
FileErrorCode WriteErrorCode(int error);

// Why a file that could not be opened for reading was not read, taken from
// what the file system says about the path now.
TFailure ReadFailure(const QString& path, const QString& detail);

}  // namespace velkor
