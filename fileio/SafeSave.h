#pragma once
// Every file the programs write goes through TSafeSave: the bytes go to a
// temporary beside the file, every write, the sync and the rename are
// checked, and only a save without any error replaces the file. On an error
// the old file stays whole and Error() says why.
//
// The temporary is written unbuffered, so that every write reaches the system
// at once and its failure is seen before anything is renamed (QSaveFile
// buffers small writes and, on Qt 6.4, renames even when flushing that buffer
// failed). It is named "<file>.velkor-save-XXXXXX" and locked while written,
// so that one a killed run left behind is known and removed by a later save.
//
// Only a regular file is replaced: a device node, a pipe, a socket or a
// folder at the path is refused and stays as it is. A replaced file keeps its
// mode, and its owner and group as far as the system lets this user keep
// them; a link is followed to the file it names.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cerrno>
#include <functional>

#include "fileio/FileError.h"

namespace velkor {

// The system calls of a save that a fault may stand in for.
enum class SaveCall { Write, Sync, Rename };

// A disk that fails, for tests. The fault is the call's own result: the
// failing call returns Errno in place of the system's answer, so the save
// checks it as it checks the system. Writes go through until FailAfterBytes
// bytes were written, then fail as a full disk does (the part that fits is
// written first). FailCommit makes the final rename fail, FailSync the sync
// before it.
struct TSaveFault {
    qint64 FailAfterBytes = -1;  // -1: writes never fail
    bool FailCommit = false;
    int Errno = ENOSPC;
    bool FailSync = false;
    // Asked before each of those calls: an error number fails the call with
    // it, 0 lets the system's call run (a test may hold the save there).
    std::function<int(SaveCall)> Before = {};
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

    bool IsOpen() const { return fd_ >= 0; }
    const QString& Path() const { return path_; }
    const TFailure& Error() const { return error_; }

  private:
    QString path_;
    TSaveFault fault_;
    QByteArray target_;  // the file replaced, links followed
    QByteArray temp_;
    int fd_ = -1;
    bool replacing_ = false;
    unsigned oldMode_ = 0;
    unsigned oldOwner_ = 0;
    unsigned oldGroup_ = 0;
    qint64 written_ = 0;
    TFailure error_;

    bool CheckTarget();
    bool CreateTemporary();
    // The system's calls, or the fault's result in their place: -1 with errno set.
    int Injected(SaveCall call, bool fails) const;
    qint64 WriteSome(const char* data, qint64 size);
    bool WriteAll(const char* data, qint64 size);
    int Sync() const;
    int Rename() const;
    bool KeepOwnerAndMode();
    void Fail(FileErrorCode code, const QString& detail);
    void FailSystem(int error);
};

// Writes a whole small file at once; the error is empty on success.
TFailure SaveFile(const QString& path, QByteArrayView bytes, const TSaveFault& fault = {});

// Whether a save to the path could start: creates the temporary beside the
// file and drops it again. The error is empty when it could.
TFailure CheckSaveable(const QString& path);

}  // namespace velkor
