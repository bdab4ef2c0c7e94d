// The hand-written INI files: texts read as written, and writes that change
// only their own keys.

#include <gtest/gtest.h>

#include <QString>

#include "IniText.h"
#include "Lang.h"
#include "LangFiles.h"
#include "TempDir.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadBytes;
using test::WriteBytes;

QString PathOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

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
    EXPECT_EQ(TIniTexts(PathOf(dir / "none.ini")).Text(u"Names"_s, u"list"_s, u"-"_s), u"-"_s);
}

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
    ASSERT_TRUE(WriteIniValues(PathOf(dir / "s.ini"), {{u"Units"_s, u"Flow"_s, u"5"_s},
                                                       {u"Units"_s, u"Pressure"_s, u"7"_s},
                                                       {u"Print"_s, u"Left"_s, u"25"_s}}));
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

    ASSERT_TRUE(WriteIniValues(PathOf(dir / "new.ini"), {{u"Units"_s, u"Flow"_s, u"1"_s}}));
    EXPECT_EQ(ReadBytes(dir / "new.ini"), "[Units]\nFlow=1\n");
}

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

}  // namespace
}  // namespace velkor
