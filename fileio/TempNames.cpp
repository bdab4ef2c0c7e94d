/*
 * Finds leftover temporaries by name pattern and deletes those that are old and idle. Each match
 * goes through IsStale, which checks owner, age and writer's lock without following links, and
 * only then to Remove. Folders are judged by their contents as well as by their own time.
 */
#include "fileio/TempNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace velkor {

namespace {

// Files inside a folder looked at before it counts as stale; a deeper or
// larger folder is left for a person to judge.
constexpr int MaxEntriesLooked = 10000;

bool OwnedByMe(const struct stat& status) { return status.st_uid == ::geteuid(); }

// A writer holds a lock on its temporary for as long as it writes.
bool LockedByWriter(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // The lock is only a probe: if it is granted, closing the descriptor gives it back.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Whether nothing in the folder changed since the limit.
bool FolderUntouchedSince(const QString& folder, const QDateTime& limit) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    for (int looked = 0; it.hasNext(); ++looked) {
        // Giving up counts as touched, so the folder stays.
        if (looked >= MaxEntriesLooked) return false;
        it.next();
        if (it.fileInfo().lastModified() > limit) return false;
        if (it.fileInfo().isFile() && LockedByWriter(QFile::encodeName(it.filePath())))
            return false;
    }
    return true;
}

// With a maxAge of one hour at 12:00 the limit is 11:00: an entry changed at 10:59 may be stale,
// one changed at 11:01 is not.
bool IsStale(const QString& path, const QDateTime& limit) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !OwnedByMe(status)) return false;
    if (QDateTime::fromSecsSinceEpoch(status.st_mtime) > limit) return false;
    // A folder's own time moves when entries are added or removed, not when a file inside is
    // written to, hence the look inside.
    if (S_ISDIR(status.st_mode)) return FolderUntouchedSince(path, limit);
    if (S_ISREG(status.st_mode)) return !LockedByWriter(encoded);
    // A link needs no lock check; sockets, FIFOs and devices are left alone.
    return S_ISLNK(status.st_mode);
}

bool Remove(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0) return false;
    // lstat reports a link to a folder as a link, so it goes to unlink and the folder it points to
    // keeps its contents.
    if (S_ISDIR(status.st_mode)) return QDir(path).removeRecursively();
    return ::unlink(encoded.constData()) == 0;
}

}  // namespace

QString TempFolderTemplate(const char* prefix) {
    return QDir::tempPath() + u'/' + QLatin1String(prefix) + QStringLiteral("XXXXXX");
}

QStringList ProgramTempPatterns() {
    return {QLatin1String(XlsxTempPrefix) + u'*', QLatin1String(XlsTempPrefix) + u'*'};
}

int RemoveStaleTemporaries(const QString& folder, const QStringList& patterns,
                           std::chrono::seconds maxAge) {
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-maxAge.count());
    const QStringList names = QDir(folder).entryList(
        patterns, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        // An entry that cannot be removed is not counted and does not stop the loop.
        if (IsStale(path, limit) && Remove(path)) ++removed;
    }
    return removed;
}

int RemoveStaleProgramTemporaries() {
    return RemoveStaleTemporaries(QDir::tempPath(), ProgramTempPatterns());
}

}  // namespace velkor
