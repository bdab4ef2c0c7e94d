// Which names lead to one file (an output must never replace an input), and
// reading a small file whatever its name leads to.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <filesystem>
#include <future>

#include "fileio/FileIdentity.h"
#include "fileio/SmallFile.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

void WriteFile(const fs::path& path, const QByteArray& bytes) {
    QFile file(Q(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FileIdentity, LinksAndOtherNamesOfOneFileAreTheSameFile) {
    test::TempDir dir;
    WriteFile(dir / "a.proj", "a");
    WriteFile(dir / "b.proj", "a");  // the same bytes, another file
    fs::create_symlink(dir / "a.proj", dir / "link.pdf");
    fs::create_hard_link(dir / "a.proj", dir / "hard.pdf");
    fs::create_directory(dir / "sub");
    const struct {
        fs::path Other;
        bool Same;
    } cases[] = {
        {dir / "a.proj", true},   {dir / "link.pdf", true},
        {dir / "hard.pdf", true}, {dir / "sub" / ".." / "a.proj", true},
        {dir / "b.proj", false},  {dir / "new.pdf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Other.string());
        EXPECT_EQ(SameFile(Q(dir / "a.proj"), Q(c.Other)), c.Same);
        EXPECT_EQ(SameFile(Q(c.Other), Q(dir / "a.proj")), c.Same);
        const QStringList inputs{Q(dir / "sub"), Q(dir / "a.proj")};
        EXPECT_EQ(InputOverwrittenBy(Q(c.Other), inputs).toStdString(),
                  c.Same ? inputs[1].toStdString() : std::string());
    }
    // Names of files not there yet are one file when they name one place.
    EXPECT_TRUE(SameFile(Q(dir / "new.pdf"), Q(dir / "sub" / ".." / "new.pdf")));
    EXPECT_FALSE(SameFile(QString(), QString()));
    EXPECT_EQ(InputOverwrittenBy(Q(dir / "new.pdf"), {Q(dir / "new.pdf")}), QString());
}

TEST(SmallFile, ReadsARegularFileUpToTheCap) {
    test::TempDir dir;
    const QByteArray full(1024, 'x');
    WriteFile(dir / "full.ini", full);
    WriteFile(dir / "over.ini", full + "y");
    fs::create_symlink(dir / "full.ini", dir / "link.ini");
    EXPECT_EQ(ReadSmallFile(Q(dir / "full.ini"), 1024).Bytes, full);
    EXPECT_EQ(ReadSmallFile(Q(dir / "link.ini"), 1024).Bytes, full);
    const TSmallFile over = ReadSmallFile(Q(dir / "over.ini"), 1024);
    EXPECT_EQ(over.Failure.Code, FileErrorCode::ReadFailed);
    EXPECT_STREQ(over.Failure.Reason, "larger than %s");
    EXPECT_TRUE(over.Bytes.isEmpty());
    const TSmallFile missing = ReadSmallFile(Q(dir / "none.ini"));
    EXPECT_TRUE(missing.Missing());
    WriteFile(dir / "empty.ini", {});
    const TSmallFile empty = ReadSmallFile(Q(dir / "empty.ini"));
    EXPECT_FALSE(empty.Failure.Failed());
    EXPECT_TRUE(empty.Bytes.isEmpty());
}

// A FIFO without a writer would block the open for ever, /dev/zero never
// ends: both are refused at once, as is a folder.
TEST(SmallFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    fs::create_directory(dir / "folder.ini");
    for (const char* name : {"fifo.ini", "zero.ini", "folder.ini"}) {
        SCOPED_TRACE(name);
        const QString path = Q(dir / name);
        auto read = std::async(std::launch::async, [path] { return ReadSmallFile(path); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let a blocked open of the FIFO return, so that the test ends.
            const int writer = ::open((dir / "fifo.ini").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            FAIL() << "the read of " << name << " did not return within 5 s";
        }
        const TSmallFile file = read.get();
        EXPECT_EQ(file.Failure.Code, FileErrorCode::ReadFailed);
        EXPECT_STREQ(file.Failure.Reason, "not a regular file");
        EXPECT_TRUE(file.Bytes.isEmpty());
    }
}

}  // namespace
}  // namespace velkor
