#include "fileio/FileError.h"

#include <QFileInfo>
#include <cerrno>

namespace velkor {

const char* FileErrorText(FileErrorCode code) {
    switch (code) {
        case FileErrorCode::None:
            return "";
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

namespace {

QString Filled(const char* format, const QString& argument) {
    QString text = QString::fromLatin1(format);
    const qsizetype mark = text.indexOf(QLatin1String("%s"));
    if (mark >= 0) text.replace(mark, 2, argument);
    return text;
}

}  // namespace

QString EnglishReason(const TFileError& error) {
    return error.Reason ? Filled(error.Reason, error.Argument) : error.Detail;
}

QString EnglishMessage(const TFileError& error) {
    QString text = Filled(FileErrorText(error.Code), error.Path);
    const QString reason = EnglishReason(error);
    if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + u')';
    return text;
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

TFileError ReadFailure(const QString& path, const QString& detail) {
    const QFileInfo info(path);
    FileErrorCode code = FileErrorCode::ReadFailed;
    if (!info.exists())
        code = FileErrorCode::NotFound;
    else if (!info.isReadable())
        code = FileErrorCode::AccessDenied;
    return {code, path, detail};
}

}  // namespace velkor
