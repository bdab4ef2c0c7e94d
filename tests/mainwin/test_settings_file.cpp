// velkordesk.ini read once and safely: whatever the name leads to (a FIFO, a
// device, a huge file), the start neither hangs nor aborts, and a file that
// was not read is never replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include "fileio/SmallFile.h"
#include "lang/Lang.h"
#include "mainwin/DialogFolders.h"
#include "mainwin/RecentFiles.h"
#include "mainwin/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

QByteArray Contents(const fs::path& path) {
    QFile file(Q(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const fs::path& path, const QByteArray& bytes) {
    QFile file(Q(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The settings file read within a deadline; a read that blocks fails the test
// (and a writer is opened, so that a blocked FIFO lets it end).
std::unique_ptr<TSettingsFile> ReadWithin5s(const fs::path& path) {
    auto read =
        std::async(std::launch::async, [path] { return std::make_unique<TSettingsFile>(Q(path)); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "reading " << path << " did not return within 5 s";
    }
    return read.get();
}

TEST(SettingsFile, WhatIsNoRegularFileOfSensibleSizeIsNeitherReadNorReplaced) {
    test::TempDir dir;
    const QByteArray recent = "[Recent]\nProject1=\"/site/a.proj\"\n";
    QByteArray huge = recent;
    while (huge.size() <= SettingsFileCap) huge += "; filler line of a hand-made file\n";
    const struct {
        const char* Name;
        std::function<void(const fs::path&)> Make;
    } cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"over the cap", [&huge](const fs::path& p) { WriteFile(p, huge); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = dir / ("velkordesk" + std::to_string(n++) + ".ini");
        c.Make(path);
        const auto before = fs::symlink_status(path).type();
        const auto settings = ReadWithin5s(path);
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->ReadError().Failed());
        EXPECT_EQ(settings->Texts().Text("Recent", "Project1", "none"), "none");
        TRecentFiles recentFiles(*settings);
        EXPECT_TRUE(recentFiles.Files(RecentKind::Project).isEmpty());
        EXPECT_TRUE(recentFiles.Add(RecentKind::Project, Q(dir / "b.proj")).Failed());
        EXPECT_TRUE(
            TDialogFolders(*settings).Remember(FileKind::Project, Q(dir / "b.proj")).Failed());
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }
    QFile kept(Q(dir / "velkordesk3.ini"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), huge);
}

// Read once: while the file on disk is the one read, every reader takes the
// values read at start (bytes changed behind the program's back, with size
// and time as they were, are not seen). A file changed since (a hand edit)
// is read again before a write, so the edit is kept.
TEST(SettingsFile, IsReadOnceAndAgainOnlyWhenItChanged) {
    test::TempDir dir;
    const fs::path path = dir / "velkordesk.ini";
    fs::create_directory(dir / "projects");
    WriteFile(path, QByteArray("; mine\n[Folders]\nProjects=\"") + (dir / "projects").c_str() +
                        "\"\n[Recent]\nProject1=\"" + (dir / "a.proj").c_str() + "\"\n");
    WriteFile(dir / "a.proj", "a");
    WriteFile(dir / "b.proj", "b");
    TSettingsFile settings(Q(path));
    ASSERT_FALSE(settings.ReadError().Failed());
    const TDialogFolders dialogFolders(settings);
    EXPECT_EQ(dialogFolders.StartFolder(FileKind::Project), Q(dir / "projects"));

    // Another folder of the same length: the same size, the time put back.
    const auto time = fs::last_write_time(path);
    WriteFile(path, Contents(path).replace("projects", "elsewher"));
    fs::last_write_time(path, time);
    EXPECT_EQ(dialogFolders.StartFolder(FileKind::Project), Q(dir / "projects"));

    // A hand edit (a new time) is read before the next write and kept.
    WriteFile(path, Contents(path) + "[Hand]\nKey=kept\n");
    fs::last_write_time(path, time + std::chrono::seconds(5));
    TRecentFiles recentFiles(settings);
    ASSERT_FALSE(recentFiles.Add(RecentKind::Project, Q(dir / "b.proj")).Failed());
    const TSettingsFile reread(Q(path));
    EXPECT_EQ(reread.Texts().Text("Hand", "Key", ""), "kept");
    EXPECT_EQ(TRecentFiles(Q(path)).Files(RecentKind::Project),
              (QStringList{Q(dir / "b.proj"), Q(dir / "a.proj")}));
    EXPECT_TRUE(Contents(path).startsWith("; mine\n[Folders]\n"));
}

// A recent entry that is there but is no file a project or record is read
// from is named for what it is, not as gone.
TEST(SettingsFile, ARecentEntryThatIsNoFileSaysSo) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.proj").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.r780");
    WriteFile(dir / "a.proj", "a");
    const struct {
        RecentKind Kind;
        fs::path Path;
        const char* Says;  // empty: no problem
    } cases[] = {
        {RecentKind::Project, dir / "fifo.proj", "is not a project file"},
        {RecentKind::Project, "/dev/null", "is not a project file"},
        {RecentKind::Record, dir / "folder.r780", "is not a record file"},
        {RecentKind::Project, dir / "gone.proj", "no longer exists"},
        {RecentKind::Project, dir / "a.proj", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        const QString problem = RecentEntryProblem(c.Kind, Q(c.Path));
        EXPECT_EQ(problem.isEmpty(), *c.Says == 0) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.Says)) << problem.toStdString();
    }
}

}  // namespace
}  // namespace velkor
