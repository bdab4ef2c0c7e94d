// Recent files and the file dialogs' folders in velkordesk.ini.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "lang/IniText.h"
#include "mainwin/DialogFolders.h"
#include "mainwin/RecentFiles.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

class DeskPlaces : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it. No test starts with this file in place:
    // it exists once a test writes it or a save creates it.
    QString ini_ = Q(dir_ / "velkordesk.ini");

    // Returns a value, so it can use only EXPECT here; ASSERT needs a void function. The file is
    // closed on return, empty, and exists for code that checks for it.
    QString Touch(const QString& name) {
        const QString path = QDir(Q(dir_.Path())).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }
    // A file that cannot be opened reads as empty, so before-and-after comparisons mean something
    // only once a save or WriteIni has put content there.
    QByteArray IniBytes() const {
        QFile file(ini_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole content. A failed ASSERT leaves only this helper, not the calling test.
    void WriteIni(const QByteArray& bytes) {
        QFile file(ini_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Names that a quoted, trimmed or comment-reading INI value would change.
const char16_t* const AwkwardNames[] = {
    u"a=b;c.proj",
    u"  blanks at both ends  ",
    u"Příliš žluťoučký kůň.proj",
    u"Проект Б.proj",
    u"\"quoted\"",
    u"'single'",
    u"ends in quote\"",
    u"line\nbreak.r780",
    u"tab\there",
    u"%41 percent",
    u"back\\slash [x]",
    u"; looks like a comment",
};

TEST_F(DeskPlaces, EveryFileNameComesBackExactly) {
    // All names go into one settings file, so each is also written on top of a list that already
    // holds the awkward names before it.
    for (const char16_t* name : AwkwardNames) {
        const QString path = Touch(QString::fromUtf16(name));
        ASSERT_FALSE(TRecentFiles(ini_).Add(RecentKind::Project, path).Failed());
        // A new object does the reading, so the name has to come from the file and not from the
        // memory of the one that added it.
        const QStringList read = TRecentFiles(ini_).Files(RecentKind::Project);
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.front(), path) << path.toStdString();
    }
}

// A settings file the user saved in Windows-1252 cannot hold Cyrillic: the
// path still comes back, and the file's own lines and encoding stay.
TEST_F(DeskPlaces, SingleByteSettingsFileKeepsItsLinesAndTheName) {
    // The byte E9 followed by a carriage return is not valid UTF-8, so the file cannot pass for
    // UTF-8.
    const QByteArray old = "[Options]\r\nLanguage=1\r\n; caf\xE9\r\n";
    WriteIni(old);
    const QString russian = Touch(QString::fromUtf16(u"Проект.proj"));
    const QString czech = Touch(QString::fromUtf16(u"Příliš.proj"));
    TRecentFiles recent(ini_);
    ASSERT_FALSE(recent.Add(RecentKind::Record, russian).Failed());
    ASSERT_FALSE(recent.Add(RecentKind::Record, czech).Failed());
    EXPECT_EQ(TRecentFiles(ini_).Files(RecentKind::Record), (QStringList{czech, russian}));
    // Compares raw bytes: re-encoding the E9 as C3 A9, or turning CRLF into LF, would fail here
    // even if the text still read the same.
    EXPECT_TRUE(IniBytes().startsWith(old));
    EXPECT_EQ(TIniTexts(ini_).Text("Options", "Language", {}), "1");
}

TEST_F(DeskPlaces, MostRecentFirstEightKeptKindsApart) {
    TRecentFiles recent(ini_);
    QStringList projects;
    for (int i = 0; i < 10; ++i) {
        // Prepending mirrors the expected order: after the loop the list runs p9, p8, down to p0,
        // and cutting it to Capacity drops the oldest.
        projects.prepend(Touch(QString("p%1.proj").arg(i)));
        ASSERT_FALSE(recent.Add(RecentKind::Project, projects.front()).Failed());
    }
    ASSERT_FALSE(recent.Add(RecentKind::Record, Touch("r.r780")).Failed());
    projects = projects.mid(0, TRecentFiles::Capacity);
    EXPECT_EQ(recent.Files(RecentKind::Project), projects);

    // Opening an older one again moves it to the top, once.
    ASSERT_FALSE(recent.Add(RecentKind::Project, projects[4]).Failed());
    // Index 4 is p5, so the list now starts p5, p9, p8, p7, p6, p4. Its length is unchanged, so
    // nothing falls off the end.
    projects.move(4, 0);
    const TRecentFiles reread(ini_);
    EXPECT_EQ(reread.Files(RecentKind::Project), projects);
    EXPECT_EQ(reread.Files(RecentKind::Record), QStringList{Q(dir_ / "r.r780")});
}

TEST_F(DeskPlaces, OtherNamesOfOneFileAreOneEntry) {
    const QString file = Touch("site.proj");
    // The folder must exist for the "sub/.." spelling below to lead to the file on disk.
    QDir(Q(dir_.Path())).mkdir("sub");
    const QString link = Q(dir_ / "link.proj");
    ASSERT_TRUE(QFile::link(file, link));
    TRecentFiles recent(ini_);
    // The link matches only if it is resolved on disk; the other two spellings differ from the
    // first only in path syntax. The order matters, because the entry takes the spelling added
    // last.
    for (const QString& name :
         {file, link, Q(dir_ / "sub" / ".." / "site.proj"), Q(dir_.Path()) + "//site.proj"})
        ASSERT_FALSE(recent.Add(RecentKind::Project, name).Failed());
    ASSERT_EQ(recent.Files(RecentKind::Project).size(), 1);
    EXPECT_EQ(recent.Files(RecentKind::Project).front(), file);  // the last name, cleaned
}

TEST_F(DeskPlaces, FilesThatAreGoneAreDroppedAndNamed) {
    const QString a = Touch("a.r780"), b = Touch("b.r780"), c = Touch("c.r780");
    TRecentFiles recent(ini_);
    for (const QString& path : {a, b, c})
        ASSERT_FALSE(recent.Add(RecentKind::Record, path).Failed());
    const QByteArray before = IniBytes();
    EXPECT_TRUE(recent.DropMissing(RecentKind::Record).isEmpty());
    EXPECT_EQ(IniBytes(), before);  // nothing gone, nothing written

    QFile::remove(a);
    QFile::remove(c);
    QDir(Q(dir_.Path())).mkdir("c.r780");  // a folder where the file was is no record
    TFailure error;
    // The dropped paths come back in list order, newest first: the list was c, b, a, so c precedes
    // a.
    EXPECT_EQ(recent.DropMissing(RecentKind::Record, &error), (QStringList{c, a}));
    EXPECT_FALSE(error.Failed());
    EXPECT_EQ(TRecentFiles(ini_).Files(RecentKind::Record), QStringList{b});
    EXPECT_TRUE(RecentFileGoneText(a).contains(a));

    ASSERT_FALSE(recent.Remove(RecentKind::Record, b).Failed());
    EXPECT_TRUE(TRecentFiles(ini_).Files(RecentKind::Record).isEmpty());
}

// A hand-edited list with gaps and a file named twice reads as a clean list.
TEST_F(DeskPlaces, HandEditedListReadsClean) {
    const QString a = Touch("a.proj"), b = Touch("b.proj");
    // Project2 and Project7 name the same file, and the first position wins, giving a then b. The
    // value of Project5 has no quotes and must be read as well.
    WriteIni(("[Recent]\nProject2=\"" + a + "\"\nProject5=" + b + "\nProject7=\"" + a + "\"\n")
                 .toUtf8());
    EXPECT_EQ(TRecentFiles(ini_).Files(RecentKind::Project), (QStringList{a, b}));
}

TEST_F(DeskPlaces, FailedSaveLeavesTheFileAsItWas) {
    // Each case breaks the save at a different stage; the fault fields not named keep their
    // defaults.
    const struct {
        const char* Step;
        TSaveFault Fault;
    } cases[] = {{"write", {.FailAfterBytes = 10}},
                 {"sync", {.FailSync = true}},
                 {"rename", {.FailCommit = true}}};
    const QString kept = Touch("kept.proj"), added = Touch("added.proj");
    // A good save first, so that a failed one has content it could damage.
    ASSERT_FALSE(TRecentFiles(ini_).Add(RecentKind::Project, kept).Failed());
    const QByteArray before = IniBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        // Created anew for each case, so nothing a failed Add left in memory reaches the next one.
        TRecentFiles recent(ini_);
        EXPECT_TRUE(recent.Add(RecentKind::Project, added, c.Fault).Failed());
        EXPECT_EQ(IniBytes(), before);
        // The folders are saved to the same settings file, so the same fault must leave the recent
        // list intact too.
        EXPECT_TRUE(TDialogFolders(ini_).Remember(FileKind::Export, added, c.Fault).Failed());
        EXPECT_EQ(IniBytes(), before);
    }
}

TEST_F(DeskPlaces, DialogsOpenWhereTheLastFileOfTheirKindWas) {
    TDialogFolders folders(ini_);
    const QString fallback = TDialogFolders::FallbackFolder();
    EXPECT_EQ(fallback, QDir::currentPath());
    EXPECT_EQ(folders.StartFolder(FileKind::Report), fallback);

    QDir root(Q(dir_.Path()));
    // The semicolon, the equals sign and the trailing blank would each be lost or misread in a
    // carelessly written INI value.
    const QString odd = QString::fromUtf16(u"Zakázky; a=b ");
    ASSERT_TRUE(root.mkdir(odd));
    ASSERT_TRUE(root.mkdir("exports"));
    // Remember takes a file's path and keeps its folder. Neither calc.xlsx nor t.csv is ever
    // created, so the file itself need not exist.
    ASSERT_FALSE(folders.Remember(FileKind::Workbook, root.filePath(odd + "/calc.xlsx")).Failed());
    ASSERT_FALSE(folders.Remember(FileKind::Export, root.filePath("exports/t.csv")).Failed());

    const TDialogFolders reread(ini_);
    EXPECT_EQ(reread.StartFolder(FileKind::Workbook), root.filePath(odd));
    EXPECT_EQ(reread.StartFolder(FileKind::Export), root.filePath("exports"));
    // No Project folder was remembered, and those of the other kinds do not stand in for it.
    EXPECT_EQ(reread.StartFolder(FileKind::Project), fallback);
    EXPECT_EQ(reread.SuggestedPath(FileKind::Export, "Riser.csv"),
              root.filePath("exports/Riser.csv"));
    // A name that already carries a full path comes back unchanged; only a bare name is joined to
    // the start folder.
    EXPECT_EQ(reread.SuggestedPath(FileKind::Export, "/elsewhere/x.csv"), "/elsewhere/x.csv");

    // The settings still name this folder and reread was created before it went, so StartFolder
    // has to check the disk at the time of the call.
    ASSERT_TRUE(QDir(root.filePath("exports")).removeRecursively());
    EXPECT_EQ(reread.StartFolder(FileKind::Export), fallback);
}

}  // namespace
}  // namespace velkor
