#include "fileio/SafeSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "fileio/TempNames.h"

namespace velkor {

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

constexpr int RandomLetters = 6;
constexpr int CreateTries = 100;

QByteArray RandomSuffix() {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(RandomLetters, '\0');
    for (char& c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

// The file's name in a wildcard pattern, its own wildcard characters literal.
QString LiteralPattern(const QString& name) {
    QString pattern;
    for (const QChar c : name)
        pattern += (c == u'*' || c == u'?' || c == u'[') ? QString(u'[') + c + u']' : QString(c);
    return pattern;
}

// Makes the rename itself durable; a folder that cannot be synced changes nothing.
void SyncFolder(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TSafeSave::TSafeSave(const QString& path, const TSaveFault& fault) : path_(path), fault_(fault) {}

TSafeSave::~TSafeSave() { Cancel(); }

bool TSafeSave::Open() {
    if (fd_ >= 0 || error_.Failed()) return fd_ >= 0;
    return CheckTarget() && CreateTemporary();
}

// Follows a link, refuses what is not a regular file, and notes what a
// replaced file keeps.
bool TSafeSave::CheckTarget() {
    const QFileInfo info(path_);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    target_ = QFile::encodeName(canonical.isEmpty() ? path_ : canonical);
    if (target_.isEmpty()) {
        Fail(FileErrorCode::NotFound, QStringLiteral("no file name"));
        return false;
    }
    struct stat status {};
    if (::stat(target_.constData(), &status) != 0) {
        if (errno == ENOENT) return true;  // a new file
        FailSystem(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        Fail(FileErrorCode::WriteFailed, QStringLiteral("it is a folder"));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        Fail(FileErrorCode::WriteFailed,
             QStringLiteral("it is not a regular file (a device, a pipe or a socket)"));
        return false;
    }
    // The rename would replace a write-protected file; its owner said no.
    if (::access(target_.constData(), W_OK) != 0) {
        FailSystem(errno);
        return false;
    }
    replacing_ = true;
    oldMode_ = status.st_mode & 07777;
    oldOwner_ = status.st_uid;
    oldGroup_ = status.st_gid;
    return true;
}

bool TSafeSave::CreateTemporary() {
    const QFileInfo info(QFile::decodeName(target_));
    const QString folder = info.absolutePath();
    // A stale temporary of this very file, left by a killed run.
    RemoveStaleTemporaries(folder, {LiteralPattern(info.fileName()) + SaveTempMarker + u'*'});
    QByteArray base = QFile::encodeName(info.fileName());
    // The temporary's name must fit where the file's name fits.
    const qsizetype room = NAME_MAX - qsizetype(std::strlen(SaveTempMarker)) - RandomLetters;
    if (base.size() > room) base.truncate(room);
    const QByteArray stem = QFile::encodeName(folder) + '/' + base + SaveTempMarker;
    for (int attempt = 0; attempt < CreateTries; ++attempt) {
        const QByteArray name = stem + RandomSuffix();
        // 0666 less the umask, as a new file gets; a replaced file's mode follows.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            FailSystem(errno);
            return false;
        }
        fd_ = fd;
        temp_ = name;
        ::flock(fd_, LOCK_EX);  // in use: no later run takes it for stale
        return true;
    }
    FailSystem(EEXIST);
    return false;
}

int TSafeSave::Injected(SaveCall call, bool fails) const {
    int error = fails ? fault_.Errno : 0;
    if (error == 0 && fault_.Before) error = fault_.Before(call);
    if (error == 0) return 0;
    errno = error;
    return -1;
}

// One write call; a full disk takes the part that fits, then refuses.
qint64 TSafeSave::WriteSome(const char* data, qint64 size) {
    const qint64 room = fault_.FailAfterBytes < 0 ? size : fault_.FailAfterBytes - written_;
    if (Injected(SaveCall::Write, room <= 0) != 0) return -1;
    const ssize_t done = ::write(fd_, data, std::size_t(std::min(size, room)));
    if (done > 0) written_ += done;
    return done;
}

// Retried after a signal and continued after a short write; false with errno
// set on failure.
bool TSafeSave::WriteAll(const char* data, qint64 size) {
    while (size > 0) {
        const qint64 done = WriteSome(data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) {
            errno = EIO;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

int TSafeSave::Sync() const {
    return Injected(SaveCall::Sync, fault_.FailSync) != 0 ? -1 : ::fsync(fd_);
}

int TSafeSave::Rename() const {
    return Injected(SaveCall::Rename, fault_.FailCommit) != 0
               ? -1
               : ::rename(temp_.constData(), target_.constData());
}

bool TSafeSave::Write(QByteArrayView bytes) {
    if (fd_ < 0 || error_.Failed()) return false;
    if (WriteAll(bytes.data(), bytes.size())) return true;
    FailSystem(errno);
    return false;
}

bool TSafeSave::KeepOwnerAndMode() {
    if (!replacing_) return true;
    // Only root may give a file away; a member may keep the group.
    if (::fchown(fd_, oldOwner_, oldGroup_) != 0) (void)::fchown(fd_, uid_t(-1), oldGroup_);
    if (::fchmod(fd_, oldMode_) == 0) return true;
    FailSystem(errno);
    return false;
}

bool TSafeSave::Commit() {
    if (fd_ < 0) {
        if (!error_.Failed()) Fail(FileErrorCode::WriteFailed, QStringLiteral("not opened"));
        return false;
    }
    // A disk that fails here has not stored what was written.
    if (!error_.Failed() && Sync() != 0 && errno != EINVAL) FailSystem(errno);
    if (!error_.Failed()) KeepOwnerAndMode();
    if (!error_.Failed() && ::close(std::exchange(fd_, -1)) != 0) FailSystem(errno);
    if (!error_.Failed() && Rename() != 0) FailSystem(errno);
    if (error_.Failed()) {
        Cancel();
        return false;
    }
    temp_.clear();
    SyncFolder(target_);
    return true;
}

void TSafeSave::Cancel() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

void TSafeSave::Fail(FileErrorCode code, const QString& detail) {
    if (!error_.Failed()) error_ = FileFailure(code, path_, detail);
}

void TSafeSave::FailSystem(int error) {
    if (error == 0) error = EIO;
    Fail(WriteErrorCode(error), SystemText(error));
}

TFailure SaveFile(const QString& path, QByteArrayView bytes, const TSaveFault& fault) {
    TSafeSave file(path, fault);
    if (file.Open() && file.Write(bytes) && file.Commit()) return {};
    return file.Error();
}

TFailure CheckSaveable(const QString& path) {
    TSafeSave file(path);
    if (!file.Open()) return file.Error();
    file.Cancel();
    return {};
}

}  // namespace velkor
