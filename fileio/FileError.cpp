/*
 * Builds failures of the file domain. WriteErrorCode sorts an errno value into a code, ReadFailure
 * finds its code by asking the file system, and FileFailure joins a code with its text, the path
 * and the details.
 */
#include "fileio/FileError.h"

#include <QFileInfo>
#include <cerrno>

namespace velkor {

const char* FileErrorText(FileErrorCode code) {
    switch (code) {
        case FileErrorCode::DiskFull:
            return "The disk is full: %s could not be saved";
        case FileErrorCode::AccessDenied:
            return "Access denied: %s is protected or on a read-only disk";
        case FileErrorCode::NotFound:
            return "%s or its folder does not exist";
        case FileErrorCode::Damaged:
            return "%s is damaged and cannot be read";
        case FileErrorCode::WriteFailed:
            return "%s could not be saved";
        case FileErrorCode::ReadFailed:
            return "%s could not be read";
    }
    return "";
}

// Only the pointer to reason is kept, so the text must outlive the failure; a string literal does.
TFailure FileFailure(FileErrorCode code, const QString& path, const QString& detail,
                     const char* reason, const QString& argument) {
    return {.Code = code,
            .Path = path,
            .Argument = argument,
            .Detail = detail,
            .Text = FileErrorText(code),
            .Reason = reason};
}

FileErrorCode WriteErrorCode(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return FileErrorCode::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileErrorCode::AccessDenied;
        case ENOENT:
        case ENOTDIR:
            return FileErrorCode::NotFound;
        default:
            return FileErrorCode::WriteFailed;
    }
}

TFailure ReadFailure(const QString& path, const QString& detail) {
    const QFileInfo info(path);
    FileErrorCode code = FileErrorCode::ReadFailed;
    // Existence is tested first, because a missing file is not readable either and would pass for
    // a denied one. A file that is there and readable keeps ReadFailed.
    if (!info.exists())
        code = FileErrorCode::NotFound;
    else if (!info.isReadable())
        code = FileErrorCode::AccessDenied;
    return FileFailure(code, path, detail);
}

}  // namespace velkor
