#include "SafeSave.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace velkor {

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The code of a failure Qt reported without an errno value.
FileErrorCode CodeOf(QFileDevice::FileError error) {
    switch (error) {
        case QFileDevice::ResourceError:
            return FileErrorCode::DiskFull;
        case QFileDevice::PermissionsError:
            return FileErrorCode::AccessDenied;
        default:
            return FileErrorCode::WriteFailed;
    }
}

}  // namespace

TSafeSave::TSafeSave(const QString& path, const TSaveFault& fault)
    : path_(path), file_(path), fault_(fault) {}

TSafeSave::~TSafeSave() { Cancel(); }

bool TSafeSave::Open() {
    errno = 0;
    if (file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    FailOpen(errno);
    return false;
}

bool TSafeSave::Write(QByteArrayView bytes) {
    if (!file_.isOpen() || error_.Failed()) return false;
    qint64 size = bytes.size();
    const bool faulty = fault_.FailAfterBytes >= 0 && written_ + size > fault_.FailAfterBytes;
    if (faulty) size = std::max<qint64>(fault_.FailAfterBytes - written_, 0);
    errno = 0;
    const qint64 done = size > 0 ? file_.write(bytes.data(), size) : 0;
    const int error = errno;
    if (done > 0) written_ += done;
    if (done != size) {
        FailWrite(error);
        return false;
    }
    if (faulty) {
        FailWrite(fault_.Errno);
        return false;
    }
    return true;
}

bool TSafeSave::Commit() {
    if (!file_.isOpen()) {
        if (!error_.Failed()) Fail(FileErrorCode::WriteFailed, QStringLiteral("not opened"));
        return false;
    }
    if (!error_.Failed() && fault_.FailCommit) FailWrite(fault_.Errno);
    // Qt syncs too but ignores the result; a disk that fails here has not
    // stored what was written.
    if (!error_.Failed() && ::fsync(file_.handle()) != 0 && errno != EINVAL) FailWrite(errno);
    if (error_.Failed()) {
        Cancel();
        return false;
    }
    errno = 0;
    if (file_.commit()) return true;
    const int error = errno;
    Fail(error != 0 ? WriteErrorCode(error) : CodeOf(file_.error()), file_.errorString());
    return false;
}

void TSafeSave::Cancel() {
    if (!file_.isOpen()) return;
    file_.cancelWriting();
    file_.commit();  // only removes the temporary after cancelWriting
}

void TSafeSave::Fail(FileErrorCode code, const QString& detail) {
    if (!error_.Failed()) error_ = {code, path_, detail};
}

void TSafeSave::FailWrite(int error) {
    if (error != 0)
        Fail(WriteErrorCode(error), SystemText(error));
    else
        Fail(CodeOf(file_.error()), file_.errorString());
}

void TSafeSave::FailOpen(int error) {
    // QSaveFile refuses a directory or a write-protected file before the
    // system is asked, so errno may say nothing.
    Fail(error != 0 ? WriteErrorCode(error) : CodeOf(file_.error()), file_.errorString());
}

TFileError SaveFile(const QString& path, QByteArrayView bytes, const TSaveFault& fault) {
    TSafeSave file(path, fault);
    if (file.Open() && file.Write(bytes) && file.Commit()) return {};
    return file.Error();
}

TFileError CheckSaveable(const QString& path) {
    TSafeSave file(path);
    if (!file.Open()) return file.Error();
    file.Cancel();
    return {};
}

}  // namespace velkor
