#pragma once
// Every file the programs write goes through TSafeSave: the bytes go to a
// temporary beside the file, every write and the final sync are checked, and
// only a save without any error replaces the file. On an error the old file
// stays whole and Error() says why.
//
// QSaveFile alone is not enough: it buffers small writes, and on Qt 6.4 its
// commit() renames the temporary over the file even when flushing that buffer
// failed (a full disk), leaving an empty or cut file behind. The temporary is
// therefore written unbuffered, so that every write reaches the system at once
// and its failure is seen before anything is renamed.

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <cerrno>

#include "FileError.h"

namespace velkor {

// A disk that fails, for tests: writes go through until FailAfterBytes bytes
// were written, then fail with Errno as a full disk does (the part that fits
// is written first). FailCommit makes the final replacing fail.
struct TSaveFault {
    qint64 FailAfterBytes = -1;  // -1: writes never fail
    bool FailCommit = false;
    int Errno = ENOSPC;
};

class TSafeSave {
  public:
    explicit TSafeSave(const QString& path, const TSaveFault& fault = {});
    // A save that was not committed is dropped; the file stays as it was.
    ~TSafeSave();
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    // Creates the temporary; false when it cannot be created.
    bool Open();
    // False once anything failed since Open; a failed save writes no more.
    bool Write(QByteArrayView bytes);
    // Replaces the file with what was written; false, leaving the file as it
    // was, when anything failed.
    bool Commit();
    // Drops what was written.
    void Cancel();

    bool IsOpen() const { return file_.isOpen(); }
    const QString& Path() const { return path_; }
    const TFileError& Error() const { return error_; }

  private:
    QString path_;
    QSaveFile file_;
    TSaveFault fault_;
    qint64 written_ = 0;
    TFileError error_;

    void Fail(FileErrorCode code, const QString& detail);
    void FailWrite(int error);
    void FailOpen(int error);
};

// Writes a whole small file at once; the error is empty on success.
TFileError SaveFile(const QString& path, QByteArrayView bytes, const TSaveFault& fault = {});

// Whether a save to the path could start: creates the temporary beside the
// file and drops it again. The error is empty when it could.
TFileError CheckSaveable(const QString& path);

}  // namespace velkor
