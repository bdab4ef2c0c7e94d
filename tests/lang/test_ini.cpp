// The hand-written INI files: texts read as written, and writes that change
// only their own keys.

#include <gtest/gtest.h>

#include <QString>
#include <functional>

#include "lang/IniText.h"
#include "lang/Lang.h"
#include "tests/lang/LangFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadBytes;
using test::WriteBytes;

// The system path goes through std::string, whose bytes fromStdString takes as UTF-8.
QString PathOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// One small file holds the awkward spellings side by side, and each is then asked for through the
// section name NAMES, so that section and key lookups are shown to ignore case. The bytes at the
// front are a UTF-8 mark, which must not become part of the first section name, or no key below it
// would be found.
TEST(IniTexts, ValuesAreReadAsWritten) {
    test::TempDir dir;
    WriteBytes(dir / "a.ini",
               "\xEF\xBB\xBF[Names]\r\n"
               "list=Deutsch, Schweiz\r\n"
               "semicolon=a;b\r\n"
               "backslash=sub\\cz.txt\r\n"
               "quoted=\"  padded  \"\r\n"
               "  blanks  =   x y   \r\n"
               "empty=\r\n"
               "Twice=first\r\n"
               "twice=second\r\n"
               "; comment=no\r\n"
               "[names]\r\n"
               "late=in the same section\r\n");
    const TIniTexts ini(PathOf(dir / "a.ini"));
    struct Case {
        QString key, expected;
    };
    // The fallback "(none)" tells a missing key from an empty value: "empty=" is there and yields
    // an empty text, while "missing" yields the fallback. Of "Twice=first" and "twice=second" the
    // first wins. The line starting with a semicolon is a comment and not a key, although it holds
    // an equals sign. "late" stands under a second [names] header, which continues the first
    // section. Quotes around a value are dropped but guard the blanks inside them, while unquoted
    // blanks around keys and values are trimmed.
    const Case cases[] = {
        {u"list"_s, u"Deutsch, Schweiz"_s},
        {u"semicolon"_s, u"a;b"_s},
        {u"backslash"_s, u"sub\\cz.txt"_s},
        {u"quoted"_s, u"  padded  "_s},
        {u"blanks"_s, u"x y"_s},
        {u"empty"_s, QString()},
        {u"TWICE"_s, u"first"_s},
        {u"; comment"_s, u"(none)"_s},
        {u"late"_s, u"in the same section"_s},
        {u"missing"_s, u"(none)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ini.Text(u"NAMES"_s, c.key, u"(none)"_s), c.expected);
    }
    // A file that does not exist acts like one without keys, so the fallback comes back.
    EXPECT_EQ(TIniTexts(PathOf(dir / "none.ini")).Text(u"Names"_s, u"list"_s, u"-"_s), u"-"_s);
}

// The expected bytes show the rules for placing lines. A key that is found, whatever its case, has
// its line replaced in place with the spelling passed in, so "flow=3" becomes "Flow=5" under the
// unchanged "[units]" header. A new key goes behind the last filled line of its section, before
// the blank line that parts it from the next. A new section goes to the end of the file behind a
// blank line of its own.
TEST(IniTexts, WritingChangesOnlyTheGivenKeys) {
    test::TempDir dir;
    const QByteArray before =
        "; kept comment\r\n"
        "[units]\r\n"
        "flow=3\r\n"
        "other=a;b, c\\d\r\n"
        "\r\n"
        "[XLS]\r\n"
        "sheet_password=ab;cd\r\n";
    WriteBytes(dir / "s.ini", before);
    ASSERT_FALSE(WriteIniValues(PathOf(dir / "s.ini"), {{u"Units"_s, u"Flow"_s, u"5"_s},
                                                        {u"Units"_s, u"Pressure"_s, u"7"_s},
                                                        {u"Print"_s, u"Left"_s, u"25"_s}})
                     .Failed());
    EXPECT_EQ(ReadBytes(dir / "s.ini"),
              "; kept comment\r\n"
              "[units]\r\n"
              "Flow=5\r\n"
              "other=a;b, c\\d\r\n"
              "Pressure=7\r\n"
              "\r\n"
              "[XLS]\r\n"
              "sheet_password=ab;cd\r\n"
              "\r\n"
              "[Print]\r\n"
              "Left=25\r\n");

    // Writing to a path without a file creates it. There are no line ends to copy, so a plain line
    // feed is used, and no blank line comes before the first section.
    ASSERT_FALSE(
        WriteIniValues(PathOf(dir / "new.ini"), {{u"Units"_s, u"Flow"_s, u"1"_s}}).Failed());
    EXPECT_EQ(ReadBytes(dir / "new.ini"), "[Units]\nFlow=1\n");
}

// Commas and semicolons are part of a value here: "es,latam.txt" must stay one file name and not
// turn into a list, nor may the name be cut at its semicolon. The bytes \xc3\xb1 are UTF-8 for ñ
// without a mark at the start, so the encoding has to be found from the content.
TEST(IniTexts, LanguageNamesAndFilesAsWritten) {
    test::TempDir dir;
    WriteBytes(dir / "messages.ini",
               "[Main]\nTotal=2\n[Names]\n0=English\n1=Espa\xc3\xb1ol, Am\xc3\xa9rica; Latina\n"
               "[Files]\n1=es,latam.txt\n");
    TLanguages languages(test::FolderOf(dir.Path()));
    languages.LoadLanguageList();
    EXPECT_EQ(languages.LanguageName(1), u"Español, América; Latina"_s);
    EXPECT_EQ(languages.LanguageFile(1), test::FolderOf(dir.Path()) + u"es,latam.txt"_s);
}

// A file in the bytes another program wrote it in.
QByteArray Windows1250(const QString& text) {
    // Only the two letters whose Windows-1250 byte differs from their code point are mapped. The
    // others used in these tests, such as é at U+00E9, have the same value in both, so the cast to
    // one byte is enough.
    QByteArray bytes;
    for (const QChar c : text)
        bytes += c == u'\u010D' ? '\xE8' : c == u'\u0161' ? '\x9A' : char(c.unicode());
    return bytes;
}
QByteArray Latin(const QString& text) { return text.toLatin1(); }
QByteArray Utf8(const QString& text) { return text.toUtf8(); }
QByteArray Utf8WithMark(const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }
QByteArray Utf16Le(const QString& text) { return "\xFF\xFE" + test::Utf16LeBytes(text); }
// The high byte goes first, so U+0416 becomes 04 16. The low byte is wrapped in a QByteArray
// because adding two plain chars would give the sum of their numbers instead of two bytes.
QByteArray Utf16Be(const QString& text) {
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) bytes += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode()));
    return bytes;
}

// These values are shared by several tests below. Depending on the file they meet, each one
// replaces a line, finds its value already there or adds a line, and Print adds a whole section
// where the file has none.
const QList<TIniValue> ClosingValues = {{u"Units"_s, u"Flow"_s, u"5"_s},
                                        {u"Units"_s, u"Pressure"_s, u"2"_s},
                                        {u"Print"_s, u"Left"_s, u"25"_s}};

// Settings written by other programs: every line that did not change keeps
// its bytes, the changed and added lines come in the file's encoding and
// line ends, and the password reads as written.
TEST(IniTexts, EveryEncodingSurvivesACloseByteForByte) {
    // The password and the text read back differ only in the Windows-1250 row: byte E8 is č there
    // but è in Windows-1252, while 9A is š in both. The stored byte must survive even so. The
    // UTF-16LE row holds a character beyond U+FFFF, which takes two code units.
    const struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> encode;
        QString lineEnd;
        QString password;  // as written
        QString read;      // as read back
    } cases[] = {
        {"Windows-1250", Windows1250, u"\r\n"_s, u"Pl\u00E9moKr\u00E4nt \u010D\u0161"_s,
         u"Pl\u00E9moKr\u00E4nt \u00E8\u0161"_s},  // read as Windows-1252
        {"Latin-1", Latin, u"\r\n"_s, u"Pl\u00E9moKr\u00E4nt"_s, u"Pl\u00E9moKr\u00E4nt"_s},
        {"UTF-8", Utf8, u"\n"_s, u"Pl\u00E9mo \u010D;,\\"_s, u"Pl\u00E9mo \u010D;,\\"_s},
        {"UTF-8 with mark", Utf8WithMark, u"\r\n"_s, u"\u0416"_s, u"\u0416"_s},
        {"UTF-16LE", Utf16Le, u"\r\n"_s, u"Pl\u00E9mo\u010D\U0001F600"_s,
         u"Pl\u00E9mo\u010D\U0001F600"_s},
        {"UTF-16BE", Utf16Be, u"\n"_s, u"\u0416x"_s, u"\u0416x"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is put together from parts, so that "before" and "after" share every line that
        // must not change. Flow goes from 3 to 5. "pressure = 2" already holds the value to be
        // written, so it keeps its small letter and its blanks. [Print] is new and lands at the
        // end.
        const QString common = u"; by hand, kept"_s + c.lineEnd + u"[Units]"_s + c.lineEnd;
        const QString rest = u"pressure = 2"_s + c.lineEnd + c.lineEnd + u"[XLS]"_s + c.lineEnd +
                             u"sheet_password="_s + c.password + c.lineEnd;
        const QString before = common + u"flow=3"_s + c.lineEnd + rest;
        const QString after = common + u"Flow=5"_s + c.lineEnd + rest + c.lineEnd + u"[Print]"_s +
                              c.lineEnd + u"Left=25"_s + c.lineEnd;
        test::TempDir dir;
        const QString path = PathOf(dir / "velkordesk.ini");
        WriteBytes(dir / "velkordesk.ini", c.encode(before));
        // The password is read before and after the write, since a rewrite in another encoding
        // could leave it looking right in one reading only.
        EXPECT_EQ(TIniTexts(path).Text(u"XLS"_s, u"sheet_password"_s, {}), c.read);
        EXPECT_EQ(TIniTexts(path).Text(u"Units"_s, u"Flow"_s, {}), u"3"_s);
        ASSERT_FALSE(WriteIniValues(path, ClosingValues).Failed());
        EXPECT_EQ(ReadBytes(dir / "velkordesk.ini"), c.encode(after));
        EXPECT_EQ(TIniTexts(path).Text(u"XLS"_s, u"sheet_password"_s, {}), c.read);
    }
}

TEST(IniTexts, LastLineWithoutLineEndGetsOneOnlyWhenLinesFollow) {
    test::TempDir dir;
    WriteBytes(dir / "s.ini", Utf16Le(u"[Units]\r\nFlow=1"_s));
    ASSERT_FALSE(WriteIniValues(PathOf(dir / "s.ini"), {{u"Units"_s, u"Flow"_s, u"1"_s}}).Failed());
    // Flow was already 1, so the file is untouched and its last line still has no line end. Adding
    // Pressure next must first close that line, or both keys would run together as
    // "Flow=1Pressure=4".
    EXPECT_EQ(ReadBytes(dir / "s.ini"), Utf16Le(u"[Units]\r\nFlow=1"_s));
    ASSERT_FALSE(
        WriteIniValues(PathOf(dir / "s.ini"), {{u"Units"_s, u"Pressure"_s, u"4"_s}}).Failed());
    EXPECT_EQ(ReadBytes(dir / "s.ini"), Utf16Le(u"[Units]\r\nFlow=1\r\nPressure=4\r\n"_s));
}

// A UTF-16 file cut inside a character: the lines added behind the stray byte
// must not be read a byte out of step.
TEST(IniTexts, StrayByteOfACutUtf16FileGoesWhenLinesFollow) {
    for (const auto encode : {Utf16Le, Utf16Be}) {
        test::TempDir dir;
        const QString path = PathOf(dir / "s.ini");
        // The single byte 'x' makes the length odd. Left in place, it would pair with the first
        // byte of the next line and shift every code unit behind it, so the expected bytes leave
        // it out.
        WriteBytes(dir / "s.ini", encode(u"[Units]\r\nPressure=2"_s) + 'x');
        ASSERT_FALSE(WriteIniValues(path, ClosingValues).Failed());
        EXPECT_EQ(ReadBytes(dir / "s.ini"),
                  encode(u"[Units]\r\nPressure=2\r\nFlow=5\r\n\r\n[Print]\r\nLeft=25\r\n"_s));
        EXPECT_EQ(TIniTexts(path).Text(u"Print"_s, u"Left"_s, {}), u"25"_s);
    }
}

TEST(IniTexts, FailedWriteKeepsTheFileAndSaysWhy) {
    const QByteArray before = "[Units]\r\nFlow=3\r\n[XLS]\r\nsheet_password=kept\r\n";
    test::TempDir dir;
    const QString path = PathOf(dir / "s.ini");
    WriteBytes(dir / "s.ini", before);
    // With 10 as its third argument the write runs out of room and reports DiskFull, and the old
    // content must still be there in full, not cut after ten bytes.
    EXPECT_EQ(WriteIniValues(path, ClosingValues, {10}).Code, FileErrorCode::DiskFull);
    EXPECT_EQ(ReadBytes(dir / "s.ini"), before);
    {
        // The system itself refuses the bytes, below every buffer.
        test::FileSizeLimit limit(10);
        // The limit lasts only for this block, because the write further down has to succeed.
        EXPECT_TRUE(WriteIniValues(path, ClosingValues).Failed());
    }
    EXPECT_EQ(ReadBytes(dir / "s.ini"), before);
    // Values the file holds already need no write at all.
    ASSERT_FALSE(WriteIniValues(path, ClosingValues).Failed());
    // The successful write above has stored all the closing values. Writing them again with no
    // room at all, 0, can succeed only if the unchanged content is noticed before any byte is
    // written.
    const QByteArray closed = ReadBytes(dir / "s.ini");
    EXPECT_FALSE(WriteIniValues(path, ClosingValues, {0}).Failed());
    EXPECT_EQ(ReadBytes(dir / "s.ini"), closed);
}

TEST(IniTexts, LanguageListInUtf16IsRead) {
    // Both byte orders go through the same loading path, and the name, charset and file of
    // language 1 must come out as if the list were plain text.
    for (const auto encode : {Utf16Le, Utf16Be}) {
        test::TempDir dir;
        WriteBytes(dir / "messages.ini",
                   encode(u"[Main]\r\nTotal=2\r\n[Names]\r\n0=English\r\n1=\u010Ce\u0161tina\r\n"
                          u"[Charsets]\r\n1=238\r\n[Files]\r\n1=messages_cz.txt\r\n"_s));
        TLanguages languages(test::FolderOf(dir.Path()));
        languages.LoadLanguageList();
        EXPECT_EQ(languages.LanguageCount(), 2);
        EXPECT_EQ(languages.LanguageName(1), u"\u010Ce\u0161tina"_s);
        EXPECT_EQ(languages.LanguageCharsetOf(1), 238);
        EXPECT_EQ(languages.LanguageFile(1), test::FolderOf(dir.Path()) + u"messages_cz.txt"_s);
    }
}

}  // namespace
}  // namespace velkor
