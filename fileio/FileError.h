#pragma once
// Why a file could not be read or written: a code and the file's name. Windows
// show TranslateFormat(FileErrorText(code), path); the terminal prints the
// English text. The system's own words go into Detail and are never translated.

#include <QString>

namespace velkor {

enum class FileErrorCode {
    None,
    DiskFull,      // no space left on the disk, or the user's quota is used up
    AccessDenied,  // no permission, or a read-only file system
    NotFound,      // the file or its folder does not exist
    Damaged,       // the file was read but its content cannot be used
    WriteFailed,   // any other failure while writing
    ReadFailed,    // any other failure while reading
};

struct TFileError {
    TFileError() = default;
    TFileError(FileErrorCode code, QString path, QString detail = {}, const char* reason = nullptr,
               QString argument = {})
        : Code(code),
          Path(std::move(path)),
          Detail(std::move(detail)),
          Reason(reason),
          Argument(std::move(argument)) {}

    FileErrorCode Code = FileErrorCode::None;
    QString Path;
    // English particulars for the terminal: the system's words or what a
    // reader found wrong.
    QString Detail;
    // The program's own reason why the content cannot be used: an English
    // text with "%s" for Argument, translated by the windows (the terminal
    // prints it filled in place of Detail).
    const char* Reason = nullptr;
    QString Argument;

    bool Failed() const { return Code != FileErrorCode::None; }
};

// The English text of the code, with "%s" where the file name goes.
const char* FileErrorText(FileErrorCode code);
// The reason filled with its argument, or else the detail.
QString EnglishReason(const TFileError& error);
// The text filled with the path, the reason behind it: one line for the terminal.
QString EnglishMessage(const TFileError& error);

// The code of an errno value reported by a failed write.
FileErrorCode WriteErrorCode(int error);

// Why a file that could not be opened for reading was not read, taken from
// what the file system says about the path now.
TFileError ReadFailure(const QString& path, const QString& detail);

}  // namespace velkor
