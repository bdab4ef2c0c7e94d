/*
 * Reads a regular file whole into memory, up to a size cap, and returns either its bytes or a
 * failure. The path is opened once, and the type check, the size check and the read all go through
 * that one descriptor, so they concern the same file even if the name is pointed elsewhere
 * meanwhile.
 */
#include "fileio/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace velkor {

namespace {

TFailure Refused(const QString& path, const char* reason, const QString& argument = {}) {
    return FileFailure(FileErrorCode::ReadFailed, path, {}, reason, argument);
}

// A path that runs through something other than a folder (ENOTDIR) counts as not found, like a
// missing file, so Missing() holds for both.
TFailure SystemFailure(const QString& path, int error) {
    const FileErrorCode code = error == ENOENT || error == ENOTDIR ? FileErrorCode::NotFound
                               : error == EACCES || error == EPERM ? FileErrorCode::AccessDenied
                                                                   : FileErrorCode::ReadFailed;
    return FileFailure(code, path, QString::fromLocal8Bit(std::strerror(error)));
}

// Closes the descriptor on every return of ReadSmallFile; copying is deleted because two owners
// would close the same number twice.
class TDescriptor {
  public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Up to limit bytes; false with errno set when a read fails.
bool ReadUpTo(int fd, qint64 limit, QByteArray& bytes) {
    bytes.resize(limit);
    qint64 done = 0;
    // read may deliver less than asked, so the loop goes on until the limit or the end of the
    // file; a call interrupted by a signal is repeated.
    while (done < limit) {
        const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(limit - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

}  // namespace

TSmallFile ReadSmallFile(const QString& path, qint64 cap) {
    TSmallFile file;
    // Non-blocking: opening a FIFO without a writer returns at once.
    const TDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        file.Failure = SystemFailure(path, errno);
        return file;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        file.Failure = SystemFailure(path, errno);
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.Failure = Refused(path, "not a regular file");
        return file;
    }
    const QString capText = QString::number(cap / 1024) + QStringLiteral(" KiB");
    if (status.st_size > cap) {
        file.Failure = Refused(path, "larger than %s", capText);
        return file;
    }
    // One byte more than the cap tells a file that grew meanwhile.
    QByteArray bytes;
    if (!ReadUpTo(fd.Get(), cap + 1, bytes)) {
        file.Failure = SystemFailure(path, errno);
        return file;
    }
    // A file of exactly cap bytes passes: with a cap of 1048576, up to 1048577 bytes are asked
    // for, and only the last one refuses it.
    if (bytes.size() > cap) {
        file.Failure = Refused(path, "larger than %s", capText);
        return file;
    }
    file.Bytes = std::move(bytes);
    return file;
}

}  // namespace velkor
