// Saves that cannot lie: whatever fails, the old file stays whole, no
// temporary is left behind, and the error says what happened.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <functional>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "fileio/TempNames.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

QString PathOf(const test::TempDir& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
}

// A file that cannot be opened reads as (missing), which keeps it apart from an empty one when a
// test compares contents.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList FilesIn(const test::TempDir& dir) {
    return QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::Files);
}

const QByteArray OldBytes = "the old file, whole";

// Runs through the alphabet so that a lost or swapped piece shows: byte 1000 is 'm', as 1000 % 26
// = 12, and not the 'a' of byte 0.
QByteArray NewBytes(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
    return bytes;
}

// Write fills a temporary beside the file, and Commit puts that in the file's place. The old
// contents are therefore readable up to the commit, and the temporary is gone after it.
TEST(SafeSave, ReplacesTheFileWithWhatWasWrittenInPieces) {
    test::TempDir dir;
    const QString path = PathOf(dir, "f.bin");
    Put(path, OldBytes);
    TSafeSave file(path);
    ASSERT_TRUE(file.Open());
    for (const char* piece : {"one ", "two ", "three"}) ASSERT_TRUE(file.Write(piece));
    EXPECT_EQ(Contents(path), OldBytes) << "replaced before the commit";
    ASSERT_TRUE(file.Commit()) << TerminalMessage(file.Error()).toStdString();
    EXPECT_FALSE(file.Error().Failed());
    EXPECT_EQ(Contents(path), "one two three");
    EXPECT_EQ(FilesIn(dir), QStringList{"f.bin"});
}

TEST(SafeSave, DiskFailingAfterSomeBytesKeepsTheOldFileAndSaysWhy) {
    const QByteArray written = NewBytes(5000);
    const struct Case {
        const char* name;
        // Given as the bytes let through before the failure, whether the rename fails, the errno
        // value, and whether the sync fails. -1 sets no byte limit, so the rename or the sync is
        // what fails; 4999 lets through all but the last of the 5000 bytes.
        TSaveFault fault;
        FileErrorCode code;
    } cases[] = {
        {"full at once", {0, false, ENOSPC}, FileErrorCode::DiskFull},
        {"full midway", {2500, false, ENOSPC}, FileErrorCode::DiskFull},
        {"full at the last byte", {4999, false, ENOSPC}, FileErrorCode::DiskFull},
        {"quota", {100, false, EDQUOT}, FileErrorCode::DiskFull},
        {"read-only", {0, false, EROFS}, FileErrorCode::AccessDenied},
        {"input/output", {100, false, EIO}, FileErrorCode::WriteFailed},
        {"rename refused", {-1, true, EACCES}, FileErrorCode::AccessDenied},
        {"sync failing", {-1, false, EIO, true}, FileErrorCode::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = PathOf(dir, "f.bin");
        Put(path, OldBytes);
        TSafeSave file(path, c.fault);
        ASSERT_TRUE(file.Open());
        // In pieces, as the document writer hands them over.
        bool accepted = true;
        // Write is called before accepted is looked at, so the pieces after a failure are still
        // handed over. With a limit of 2500 the third piece crosses it, and the two that follow
        // must not turn the save back into a good one.
        for (qsizetype at = 0; at < written.size(); at += 1000)
            accepted = file.Write(written.mid(at, 1000)) && accepted;
        EXPECT_EQ(accepted, c.fault.FailAfterBytes < 0);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error().Code, c.code);
        EXPECT_EQ(file.Error().Path, path);
        EXPECT_EQ(Contents(path), OldBytes);
        EXPECT_EQ(FilesIn(dir), QStringList{"f.bin"}) << "temporary left behind";
    }
}

// A call's failure stands in for the system's own answer, so the save's own
// check of each call is what keeps the old file. The calls come in the
// order that makes the file durable: every write, the sync, then the rename.
TEST(SafeSave, EachCallsOwnResultIsChecked) {
    const QByteArray written = NewBytes(3000);
    const struct Case {
        const char* name;
        SaveCall call;
        int error;
        TFailureCode code;  // none: the save goes through all the same
    } cases[] = {
        {"write refused", SaveCall::Write, EIO, FileErrorCode::WriteFailed},
        {"write interrupted, retried", SaveCall::Write, EINTR, {}},
        {"sync failing", SaveCall::Sync, EIO, FileErrorCode::WriteFailed},
        {"sync full disk", SaveCall::Sync, ENOSPC, FileErrorCode::DiskFull},
        {"no sync on this file system", SaveCall::Sync, EINVAL, {}},
        {"rename refused", SaveCall::Rename, EPERM, FileErrorCode::AccessDenied},
        {"rename failing", SaveCall::Rename, EIO, FileErrorCode::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = PathOf(dir, "f.bin");
        Put(path, OldBytes);
        QList<SaveCall> calls;
        TSaveFault fault;
        // Returns the chosen errno the first time the chosen call comes up, and 0 otherwise, which
        // lets the call go ahead. Failing just once is what lets EINTR end well: the save tries
        // the write again and gets through. first is worked out before the call joins the list, or
        // it would be false from the start.
        fault.Before = [&](SaveCall call) {
            const bool first = !calls.contains(call);
            calls << call;
            return call == c.call && first ? c.error : 0;
        };
        const bool saved = c.code == TFailureCode{};
        TSafeSave file(path, fault);
        ASSERT_TRUE(file.Open());
        const bool accepted = file.Write(written.left(1000)) && file.Write(written.mid(1000));
        EXPECT_EQ(accepted, saved || c.call != SaveCall::Write);
        EXPECT_EQ(file.Commit(), saved);
        EXPECT_EQ(file.Error().Code, c.code);
        EXPECT_EQ(Contents(path), saved ? written : OldBytes);
        EXPECT_EQ(FilesIn(dir), QStringList{"f.bin"}) << "temporary left behind";
        if (!saved) continue;
        // The sync has to come before the rename: otherwise a power loss could leave the file's
        // name on data that had not reached the disk. The calls before these two must be writes,
        // as the next check counts.
        EXPECT_EQ(calls.mid(calls.size() - 2), (QList<SaveCall>{SaveCall::Sync, SaveCall::Rename}));
        EXPECT_EQ(calls.count(SaveCall::Write), calls.size() - 2);
    }
}

TEST(SafeSave, OneShotSaveOfANewFileAndItsFailure) {
    test::TempDir dir;
    const QString path = PathOf(dir, "new.ini");
    EXPECT_EQ(SaveFile(path, "[a]\n", {2}).Code, FileErrorCode::DiskFull);
    EXPECT_FALSE(QFile::exists(path)) << "a failed first save leaves no file";
    EXPECT_FALSE(SaveFile(path, "[a]\n").Failed());
    EXPECT_EQ(Contents(path), "[a]\n");
    EXPECT_FALSE(SaveFile(path, "").Failed());
    EXPECT_EQ(Contents(path), "");
}

TEST(SafeSave, PlacesThatCannotHoldTheFile) {
    test::TempDir dir;
    QDir(QString::fromStdString(dir.Path().string())).mkdir("folder");
    Put(PathOf(dir, "plain"), "x");
    const struct Case {
        const char* name;
        FileErrorCode code;
    } cases[] = {
        {"missing/f.bin", FileErrorCode::NotFound},
        {"plain/f.bin", FileErrorCode::NotFound},  // a file where a folder should be
        {"folder", FileErrorCode::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(dir, c.name);
        TSafeSave file(path);
        // After a failed Open the later calls fail too and the error stays, so a caller may look
        // at just the end result. CheckSaveable must give the same code without a save.
        EXPECT_FALSE(file.Open());
        EXPECT_FALSE(file.Write("x"));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error().Code, c.code);
        EXPECT_EQ(file.Error().Path, path);
        EXPECT_EQ(CheckSaveable(path).Code, c.code);
    }
    EXPECT_EQ(Contents(PathOf(dir, "plain")), "x");
}

TEST(SafeSave, ProtectedFileOrFolderIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    test::TempDir dir;
    const QString folder = PathOf(dir, "locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    Put(folder + "/f.ini", OldBytes);
    Put(PathOf(dir, "readonly.ini"), OldBytes);
    // A rename needs write permission on the folder, not on the file it replaces, so it alone
    // would not stop at readonly.ini. The save has to look at the file's own permission to refuse.
    QFile::setPermissions(PathOf(dir, "readonly.ini"), QFile::ReadOwner);
    // Locked last, since Put has to create f.ini in it first. It is unlocked at the end because
    // f.ini cannot be deleted from a folder without write permission.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    for (const QString& path : {folder + "/f.ini", PathOf(dir, "readonly.ini")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(CheckSaveable(path).Code, FileErrorCode::AccessDenied);
        EXPECT_EQ(SaveFile(path, "new").Code, FileErrorCode::AccessDenied);
        EXPECT_EQ(Contents(path), OldBytes);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SafeSave, CheckSaveableLeavesNothingBehind) {
    test::TempDir dir;
    const QString path = PathOf(dir, "s.ini");
    EXPECT_FALSE(CheckSaveable(path).Failed());
    EXPECT_TRUE(FilesIn(dir).isEmpty());
    Put(path, OldBytes);
    EXPECT_FALSE(CheckSaveable(path).Failed());
    EXPECT_EQ(Contents(path), OldBytes);
    EXPECT_EQ(FilesIn(dir), QStringList{"s.ini"});
}

// The system call fails below every buffer, as on a full disk. Small saves
// are the ones a buffered QSaveFile commits as if nothing had happened.
TEST(SafeSave, SystemRefusingTheBytesKeepsTheOldFile) {
    test::TempDir dir;
    const QString path = PathOf(dir, "f.bin");
    Put(path, OldBytes);
    for (const qsizetype size : {qsizetype{300}, qsizetype{200000}}) {
        SCOPED_TRACE(size);
        TFailure error;
        {
            test::FileSizeLimit limit(100);
            error = SaveFile(path, NewBytes(size));
        }
        EXPECT_EQ(error.Code, FileErrorCode::WriteFailed);  // EFBIG
        EXPECT_FALSE(error.Detail.isEmpty());
        EXPECT_EQ(Contents(path), OldBytes);
        EXPECT_EQ(FilesIn(dir), QStringList{"f.bin"});
    }
}

// Runs check in a child process with a 64 KiB tmpfs mounted on folder, in
// user and mount namespaces of its own. The child's exit status: 0 when check
// held, 1 when not, 77 when this machine allows no such mount.
int WithSmallDisk(const QString& folder, const std::function<bool()>& check) {
    // The mount is made in a child, so that it ends with the child and the test process keeps its
    // own namespaces. The child leaves by _exit; by returning it would go on to run the remaining
    // tests a second time.
    const pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        // Read before unshare: in a new user namespace without a mapping the ids come back as the
        // overflow id, and the maps below need the real ones.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        const auto put = [](const char* file, const QByteArray& text) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // The order is set by the kernel. The new user namespace gives the right to mount;
        // setgroups must be denied before an ordinary user may write gid_map; the maps make this
        // user root inside. The root mount is then made private, so that the tmpfs does not spread
        // to other namespaces.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

TEST(SafeSave, RealFullDiskKeepsTheOldFile) {
    test::TempDir dir;
    const QString disk = PathOf(dir, "disk");
    ASSERT_TRUE(QDir().mkdir(disk));
    // Runs in the child, where a failed EXPECT would not reach the parent, so the result goes back
    // as a bool and the reason to stderr.
    const int outcome = WithSmallDisk(disk, [&disk] {
        const QString path = disk + "/p.proj";
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write(OldBytes) != OldBytes.size()) return false;
        old.close();
        QFile filler(disk + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        // Writes blocks until the system takes no more; the file is unbuffered so that a refusal
        // shows in the return value. A 64 KiB disk has room for at most 16 blocks of 4096 bytes.
        while (filler.write(NewBytes(4096)) > 0) {
        }
        const TFailure error = SaveFile(path, NewBytes(300));
        const bool kept = Contents(path) == OldBytes;
        const bool tidy = QDir(disk).entryList(QDir::Files).size() == 2;
        if (error.Code != FileErrorCode::DiskFull || !kept || !tidy) {
            std::fprintf(stderr, "code %d, old file kept %d, no temporary %d\n", error.Code.Value(),
                         int(kept), int(tidy));
            return false;
        }
        return true;
    });
    if (outcome == 77) GTEST_SKIP() << "no tmpfs in a user namespace here";
    EXPECT_EQ(outcome, 0);
}

// lstat looks at a link itself and not at its target, which the link checks need. After a failure
// the zeroed status has no file type, so the type checks on it fail.
struct stat StatusOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Saving onto a device or a pipe must never put a regular file in its place.
TEST(SafeSave, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    const QString fifo = PathOf(dir, "pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = PathOf(dir, "null-link");
    ASSERT_TRUE(QFile::link("/dev/null", device));
    for (const QString& path : {fifo, device, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(SaveFile(path, "bytes").Code, FileErrorCode::WriteFailed);
        EXPECT_EQ(CheckSaveable(path).Code, FileErrorCode::WriteFailed);
    }
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    EXPECT_TRUE(S_ISLNK(StatusOf(device).st_mode));
    EXPECT_TRUE(S_ISCHR(StatusOf("/dev/null").st_mode));
    // QDir::System adds the pipe and the link to a device to the list; these two and nothing else
    // mean that no temporary was left.
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string()))
                  .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                  .size(),
              2);
}

TEST(SafeSave, ReplacedFileKeepsModeOwnerAndLink) {
    test::TempDir dir;
    const QString path = PathOf(dir, "shared.csv");
    Put(path, OldBytes);
    const QByteArray encoded = QFile::encodeName(path);
    // 0640 differs from the 0644 a new file gets under the usual umask of 022, so the mode must
    // have been taken over from the old file. Giving a file to another owner takes root, so that
    // part is checked only then.
    ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(encoded.constData(), 12345, 12346), 0);
    }
    const QString link = PathOf(dir, "link.csv");
    ASSERT_TRUE(QFile::link(path, link));

    // Saving through the link must replace its target: a rename onto the link's own name would
    // leave shared.csv old and turn the link into a regular file.
    ASSERT_FALSE(SaveFile(link, "new").Failed());
    EXPECT_EQ(Contents(path), "new");
    EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode)) << "the link was replaced";
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(status.st_uid, 12345u);
        EXPECT_EQ(status.st_gid, 12346u);
    }
    // A new file gets what the umask leaves of 0666.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_FALSE(SaveFile(PathOf(dir, "new.csv"), "x").Failed());
    EXPECT_EQ(StatusOf(PathOf(dir, "new.csv")).st_mode & 07777, 0666u & ~mask);
}

// Sets the times of the entry itself, even of a link. A folder's time moves on when an entry is
// made in it, so age a folder after filling it.
void Age(const QString& path, int seconds) {
    const struct timespec times[2] = {{::time(nullptr) - seconds, 0},
                                      {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// What a killed save left beside its file goes at the next save of that
// file, once it is an hour old and nobody writes it.
TEST(SafeSave, TemporaryIsNamedAfterItsFileAndAStaleOneIsRemoved) {
    test::TempDir dir;
    // Square brackets are wildcard characters: used unescaped as a pattern, this name would match
    // out1.csv and miss its own temporaries.
    const QString path = PathOf(dir, "out[1].csv");
    const QString stale = path + ".velkor-save-AAAAAA";
    const QString fresh = path + ".velkor-save-BBBBBB";
    const QString locked = path + ".velkor-save-CCCCCC";
    const QString other = PathOf(dir, "other.csv.velkor-save-DDDDDD");
    for (const QString& name : {stale, fresh, locked, other}) Put(name, "left");
    for (const QString& name : {stale, locked, other}) Age(name, 2 * 3600);
    // Old enough to go, but locked, the sign that a save is still writing it. flock counts per
    // opening of a file, so a lock held here also stops another handle in the same process.
    QFile writer(locked);
    ASSERT_TRUE(writer.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX), 0);

    TSafeSave file(path);
    ASSERT_TRUE(file.Open());
    QStringList temporaries =
        FilesIn(dir).filter(QRegularExpression(R"(^out\[1\]\.csv\.velkor-save-\w{6}$)"));
    // Open does the cleaning: the stale one is gone, and the three left are fresh, locked and this
    // save's own temporary. Commit then turns the last into out[1].csv. The one of other.csv
    // stays, old as it is, because it belongs to another file.
    EXPECT_EQ(temporaries.size(), 3) << temporaries.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(FilesIn(dir),
              (QStringList{"other.csv.velkor-save-DDDDDD", "out[1].csv",
                           "out[1].csv.velkor-save-BBBBBB", "out[1].csv.velkor-save-CCCCCC"}));
}

TEST(StaleTemporaries, OnlyOwnOldUnusedEntriesOfThePatternsGo) {
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.Path().string());
    QDir folder(root);
    const auto file = [&](const QString& name, int age) {
        Put(root + '/' + name, "x");
        if (age) Age(root + '/' + name, age);
    };
    file("velkor-xlsx-old", 7200);
    file("velkor-xlsx-new", 0);
    // The limit is an hour: 3000 seconds are under it, 7200 are over.
    file("velkor-xlsx-just-under", 3000);
    file("unrelated-old", 7200);
    file("velkor-xls-old", 7200);
    folder.mkpath("velkor-xlsx-olddir/sub");
    file("velkor-xlsx-olddir/sub/part.xml", 7200);
    Age(root + "/velkor-xlsx-olddir/sub", 7200);
    Age(root + "/velkor-xlsx-olddir", 7200);
    folder.mkpath("velkor-xlsx-busydir");
    file("velkor-xlsx-busydir/part.xml", 0);
    // The folder itself is old, but a new file in it shows that it is in use, so it stays.
    Age(root + "/velkor-xlsx-busydir", 7200);
    // A folder counts as one: the three are velkor-xlsx-old, velkor-xls-old and velkor-xlsx-olddir
    // with what it holds.
    EXPECT_EQ(RemoveStaleTemporaries(root, ProgramTempPatterns()), 3);
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"unrelated-old", "velkor-xlsx-busydir", "velkor-xlsx-just-under",
                           "velkor-xlsx-new"}));
}

TEST(FileError, TerminalMessageNamesTheFileAndKeepsTheSystemsWords) {
    EXPECT_EQ(TerminalMessage(
                  FileFailure(FileErrorCode::DiskFull, "/d/p.proj", "No space left on device")),
              "The disk is full: /d/p.proj could not be saved (No space left on device)");
    EXPECT_EQ(TerminalMessage(FileFailure(FileErrorCode::NotFound, "x.ini")),
              "x.ini or its folder does not exist");
    for (const FileErrorCode code :
         {FileErrorCode::DiskFull, FileErrorCode::AccessDenied, FileErrorCode::NotFound,
          FileErrorCode::Damaged, FileErrorCode::WriteFailed, FileErrorCode::ReadFailed}) {
        // The file's name goes in at %s, so a text with none would not say which file failed, and
        // a second one would have nothing to show.
        EXPECT_EQ(QString::fromLatin1(FileErrorText(code)).count("%s"), 1) << int(code);
    }
}

TEST(FileError, ErrnoValuesOfFailedWrites) {
    const struct Case {
        int error;
        FileErrorCode code;
    } cases[] = {
        {ENOSPC, FileErrorCode::DiskFull},     {EDQUOT, FileErrorCode::DiskFull},
        {EACCES, FileErrorCode::AccessDenied}, {EPERM, FileErrorCode::AccessDenied},
        {EROFS, FileErrorCode::AccessDenied},  {ENOENT, FileErrorCode::NotFound},
        {ENOTDIR, FileErrorCode::NotFound},    {EIO, FileErrorCode::WriteFailed},
        {EFBIG, FileErrorCode::WriteFailed},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteErrorCode(c.error), c.code) << c.error;
}

TEST(FileError, ReadFailureSaysWhetherTheFileIsThere) {
    test::TempDir dir;
    // A missing folder counts like a missing file. For a file that is there, the failure must lie
    // in the reading, and the words handed in are kept as the detail.
    EXPECT_EQ(ReadFailure(PathOf(dir, "none.proj"), {}).Code, FileErrorCode::NotFound);
    EXPECT_EQ(ReadFailure(PathOf(dir, "none/p.proj"), {}).Code, FileErrorCode::NotFound);
    Put(PathOf(dir, "p.proj"), OldBytes);
    const TFailure error = ReadFailure(PathOf(dir, "p.proj"), "device error");
    EXPECT_EQ(error.Code, FileErrorCode::ReadFailed);
    EXPECT_EQ(error.Detail, "device error");
}

}  // namespace
}  // namespace velkor
