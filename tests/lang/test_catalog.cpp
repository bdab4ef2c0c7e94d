/*
 * Drives TLanguages against small language folders built on disk, and checks how messages.ini,
 * catalogs and master lists are read and how texts are looked up and filled. The order is the same
 * in the catalog tests: write the files, load the language list, choose a language, load its
 * catalog, then ask for texts. A lookup returns the translation, or the asked text itself on a
 * miss. Loading and missed lookups both write the to-do file beside the catalog, so tests that
 * check it depend on which of the two ran last. The free functions such as Translate work through
 * the table that a TCatalogScope has installed.
 */
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>

#include "lang/Lang.h"
#include "tests/lang/LangFiles.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadBytes;
using test::Utf16LeBytes;
using test::WriteBytes;
using test::WriteUtf16File;

// Needed only where bytes are built by hand; WriteUtf16File puts its own mark in front, so adding
// this there would give two.
const QString Bom = QString(QChar(0xFEFF));

// A language folder with English (0) and one translated language (1) whose
// catalog and master list each test writes itself.
class CatalogTest : public ::testing::Test {
  protected:
    // Must stay declared before languages, whose initializer reads the folder's path; members are
    // initialized in declaration order.
    test::TempDir dir;
    TLanguages languages{test::FolderOf(dir.Path())};

    // Chooses language 1 but loads no catalog, so each test can write its files first and call
    // LoadCatalog itself. messages.ini has to exist before LoadLanguageList reads it.
    void SetUp() override {
        WriteBytes(dir / "messages.ini",
                   "[Main]\nTotal=2\n[Names]\n0=English\n1=Cestina\n[Charsets]\n0=0\n1=238\n"
                   "[Files]\n0=messages_uk.txt\n1=messages_cz.txt\n");
        WriteMaster(u"Open;\t\r\n"_s);
        languages.LoadLanguageList();
        languages.SetCurrentLanguage(1);
    }

    void WriteCatalog(const QString& text) { WriteUtf16File(dir / "messages_cz.txt", text); }
    void WriteMaster(const QString& text) { WriteUtf16File(dir / "messages_uk.txt", text); }
    std::filesystem::path Todo() const { return dir / "messages_cz.txt.todo"; }
    // Expected content as raw bytes, so a comparison also covers the byte-order mark and the line
    // ends, which are a bare LF here even when the master list uses CR LF.
    QByteArray TodoOf(const QString& lines) const { return Utf16LeBytes(Bom + lines); }
};

// The translated catalog written here must play no part, because language 0 hands texts back as
// asked. The to-do file planted beforehand shows that loading removes a leftover one.
TEST_F(CatalogTest, LanguageZeroTranslatesNothingAndDeletesItsTodoFile) {
    languages.SetCurrentLanguage(0);
    WriteCatalog(u"Open;\tOtevřít\r\n"_s);
    WriteUtf16File(dir / "messages_uk.txt.todo", u"Old;\t\n"_s);
    ASSERT_TRUE(languages.LoadCatalog());
    EXPECT_FALSE(std::filesystem::exists(dir / "messages_uk.txt.todo"));

    TCatalogScope scope(languages);
    struct Case {
        QString got, expected;
    };
    // The lookups run while this array is being initialized, so they are finished before the last
    // check, which shows that texts asked for in language 0 are not collected as missing.
    const Case cases[] = {
        {Translate(u"Open"_s), u"Open"_s},
        {Translate(u"Unknown text"_s), u"Unknown text"_s},
        {TranslateSpaced(u"Version"_s), u" Version "_s},
        {TranslateColon(u"Branch"_s), u"Branch: "_s},
        {TranslateBang(u"Device is not connected"_s), u"Device is not connected!"_s},
        {TranslateEllipsis(u"Sending"_s), u"Sending..."_s},
        {TranslateFormat(u"Overwrite %s?"_s, u"x"_s), u"Overwrite x?"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "messages_uk.txt.todo"));
}

TEST_F(CatalogTest, LookupIgnoresCaseButNotBlanks) {
    // Twice and TWICE are one key once case is ignored, which makes this a duplicate entry as
    // well.
    WriteCatalog(u"Open;\tOtevřít\r\nEmpty;\t\r\nTwice;\tfirst\r\nTWICE;\tsecond\r\n"_s);
    ASSERT_TRUE(languages.LoadCatalog());
    struct Case {
        const char16_t* asked;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Open", u"Otevřít"}, {u"OPEN", u"Otevřít"},
        {u"open", u"Otevřít"}, {u" Open", u" Open"},  // a leading blank misses
        {u"Open ", u"Open "},                         // so does a trailing one
        {u"Empty", u""},                              // an empty translation is a translation
        {u"twice", u"first"},                         // the first of two equal keys wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languages.Translate(QString::fromUtf16(c.asked)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.asked).toStdString();
    }
}

// Each catalog file is loaded on its own; the texts asked for must come back
// exactly, the others must be missing (asked text returned unchanged).
TEST_F(CatalogTest, EntriesAreSplitExactlyAsWritten) {
    struct Case {
        const char* name;
        QString file;
        std::vector<std::pair<QString, QString>> found;
        std::vector<QString> missing;
    };
    // Neither ';' nor LF occurs in it, so the whole file becomes one key of 100000 units with an
    // empty translation.
    const QString longText(100000, u'x');
    // A key runs up to the first ';', across line ends if need be. One blank, TAB or CR after the
    // ';' is dropped as separator, and the translation then runs to the next LF. An LF right after
    // the ';' does not end the entry but belongs to the translation: "Gamma;", LF, "rest" gives LF
    // plus "rest".
    const Case cases[] = {
        {"separator space", u"A; x\n"_s, {{u"A"_s, u"x"_s}}, {}},
        {"separator CR", u"A;\rx\r\n"_s, {{u"A"_s, u"x"_s}}, {}},
        {"no separator", u"A;x\n"_s, {{u"A"_s, u"x"_s}}, {}},
        {"only one separator dropped", u"A;\t x\n"_s, {{u"A"_s, u" x"_s}}, {}},
        {"TAB and CR dropped, blanks and ';' kept",
         u"A;\tx\ty;\rz \r\n"_s,
         {{u"A"_s, u"xy;z "_s}},
         {}},
        {"empty translation", u"A;\t\r\nB;\tb\r\n"_s, {{u"A"_s, u""_s}, {u"B"_s, u"b"_s}}, {}},
        {"line without ';' joins the next entry",
         u"Alpha\nBeta;\tb\r\n"_s,
         {{u"Alpha\nBeta"_s, u"b"_s}},
         {u"Alpha"_s, u"Beta"_s}},
        {"';' directly before LF",
         u"Gamma;\nrest\nDelta;\td\n"_s,
         {{u"Gamma"_s, u"\nrest"_s}, {u"Delta"_s, u"d"_s}},
         {}},
        {"no final LF", u"A;\ta\r\nB;\tb"_s, {{u"A"_s, u"a"_s}, {u"B"_s, u"b"_s}}, {}},
        {"file ends inside the key",
         u"A;\ta\r\nBroken"_s,
         {{u"A"_s, u"a"_s}, {u"Broken"_s, u""_s}},
         {}},
        {"one long line without ';'", longText, {{longText, u""_s}}, {}},
    };
    // Most cases reuse the key A, so each load must replace the previous catalog; entries left
    // from an earlier case would give wrong answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCatalog(c.file);
        ASSERT_TRUE(languages.LoadCatalog());
        for (const auto& [asked, expected] : c.found)
            EXPECT_EQ(languages.Translate(asked), expected);
        for (const QString& asked : c.missing) EXPECT_EQ(languages.Translate(asked), asked);
    }
}

// The mark and "A;", TAB, "a" make five code units, ten bytes; the eleventh byte is half a unit
// and must neither lengthen the translation nor add an entry.
TEST_F(CatalogTest, OddTrailingByteIsNoCodeUnit) {
    QByteArray bytes = Utf16LeBytes(Bom + u"A;\ta"_s);
    bytes.append('\x42');
    WriteBytes(dir / "messages_cz.txt", bytes);
    ASSERT_TRUE(languages.LoadCatalog());
    EXPECT_EQ(languages.CatalogCount(), 1);
    EXPECT_EQ(languages.Translate(u"A"_s), u"a"_s);
}

TEST_F(CatalogTest, FirstCodeUnitIsSkippedWhateverItIs) {
    // Written with WriteBytes because WriteUtf16File would add a mark. The X stands in the mark's
    // place, so the key is A and not XA.
    WriteBytes(dir / "messages_cz.txt", Utf16LeBytes(u"XA;\ta\n"_s));
    ASSERT_TRUE(languages.LoadCatalog());
    EXPECT_EQ(languages.Translate(u"A"_s), u"a"_s);
}

TEST_F(CatalogTest, LoadsAtMost999Entries) {
    QString file;
    // Numbering starts at 0, so Text 998 is the 999th entry and the last one kept; Text 999 is
    // dropped and comes back as asked.
    for (int i = 0; i < 1200; ++i) file += QStringLiteral("Text %1;\tT%1\r\n").arg(i);
    WriteCatalog(file);
    ASSERT_TRUE(languages.LoadCatalog());
    EXPECT_EQ(languages.CatalogCount(), MaxCatalogEntries);
    EXPECT_EQ(languages.Translate(u"Text 998"_s), u"T998"_s);
    EXPECT_EQ(languages.Translate(u"Text 999"_s), u"Text 999"_s);
}

TEST_F(CatalogTest, MissingTextsAreCollectedAndRebuiltFromTheMasterList) {
    WriteCatalog(u"Open;\tOtevřít\r\n"_s);
    // The Padded line has no ';', so its key runs on to the ';' of the next line; trimming removes
    // the blanks, TAB and line end, leaving Padded and no empty entry.
    WriteMaster(u"Open;\t\r\nZeta;\t\r\n  Padded \t\r\n;\t\r\nEta;\t\r\n"_s);
    ASSERT_TRUE(languages.LoadCatalog());
    // The master texts the catalog lacks, trimmed, in the master list's order.
    EXPECT_EQ(ReadBytes(Todo()), TodoOf(u"Zeta;\t\nPadded;\t\nEta;\t\n"_s));

    // With the file gone, whatever it holds next comes from lookups alone. Each miss appends a
    // line without checking for repeats, so three misses give three lines, while the hit on Open
    // adds none.
    ASSERT_TRUE(std::filesystem::remove(Todo()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(languages.Translate(u"Zeta"_s), u"Zeta"_s);
    EXPECT_EQ(languages.Translate(u"Open"_s), u"Otevřít"_s);
    EXPECT_EQ(ReadBytes(Todo()), TodoOf(u"Zeta;\t\nZeta;\t\nZeta;\t\n"_s));

    // Loading again writes the file afresh from the master list, so the repeated lines disappear.
    ASSERT_TRUE(languages.LoadCatalog());
    EXPECT_EQ(ReadBytes(Todo()), TodoOf(u"Zeta;\t\nPadded;\t\nEta;\t\n"_s));
}

TEST_F(CatalogTest, TodoKeepsTheCaseAsAsked) {
    WriteCatalog(u""_s);
    WriteMaster(u""_s);
    ASSERT_TRUE(languages.LoadCatalog());
    // An empty master list leaves nothing to report, so loading creates no file; the miss below
    // creates it, mark included.
    EXPECT_FALSE(std::filesystem::exists(Todo()));
    languages.Translate(u"Save As"_s);
    EXPECT_EQ(ReadBytes(Todo()), TodoOf(u"Save As;\t\n"_s));
}

TEST_F(CatalogTest, MissingCatalogKeepsThePreviousOne) {
    WriteCatalog(u"Open;\tOtevřít\r\n"_s);
    ASSERT_TRUE(languages.LoadCatalog());
    // Planted after the successful load, since that load would have replaced or removed it. The
    // failed load must leave both this file and the catalog in memory alone.
    WriteUtf16File(Todo(), u"Kept;\t\n"_s);
    std::filesystem::remove(dir / "messages_cz.txt");

    EXPECT_FALSE(languages.LoadCatalog());
    EXPECT_EQ(languages.CatalogCount(), 1);
    EXPECT_EQ(languages.Translate(u"Open"_s), u"Otevřít"_s);
    EXPECT_EQ(ReadBytes(Todo()), TodoOf(u"Kept;\t\n"_s));
}

TEST_F(CatalogTest, MissingMasterListLeavesNewCatalogAndNoTodo) {
    WriteCatalog(u"Open;\tOtevřít\r\n"_s);
    WriteUtf16File(Todo(), u"Old;\t\n"_s);
    std::filesystem::remove(dir / "messages_uk.txt");

    // False here does not mean that nothing changed: the new catalog is already in use and the old
    // to-do file is gone, only the list of missing texts could not be made.
    EXPECT_FALSE(languages.LoadCatalog());
    EXPECT_EQ(languages.Translate(u"Open"_s), u"Otevřít"_s);
    EXPECT_FALSE(std::filesystem::exists(Todo()));
}

// The format is looked up with its %s still in it, and the translation is filled afterwards. With
// "arg", "%n%d%x %p %s %s" becomes "%n%d%x %p arg %s": the first %s is replaced, the rest stays
// literal. A translation without %s drops the argument, and an argument holding %s is not filled
// again.
TEST(TranslateFormat, OnlyFirstPercentSAndDoublePercentHaveAMeaning) {
    test::TempDir dir;
    WriteBytes(dir / "messages.ini", "[Main]\nTotal=2\n[Files]\n1=messages_xx.txt\n");
    WriteUtf16File(dir / "messages_uk.txt", u""_s);
    WriteUtf16File(dir / "messages_xx.txt",
                   u"No argument %s;\tBez argumentu\n"
                   u"Hostile %s;\t%n%d%x %p %s %s\n"
                   u"Percent %s;\t100%% %s %\n"_s);
    TLanguages languages(test::FolderOf(dir.Path()));
    languages.LoadLanguageList();
    languages.SetCurrentLanguage(1);
    ASSERT_TRUE(languages.LoadCatalog());
    TCatalogScope scope(languages);

    struct Case {
        QString format, argument, expected;
    };
    const Case cases[] = {
        {u"Do you want to overwrite the project %s?"_s, u"  Velkor 10"_s,
         u"Do you want to overwrite the project   Velkor 10?"_s},
        {u"No argument %s"_s, u"x"_s, u"Bez argumentu"_s},
        {u"Hostile %s"_s, u"arg"_s, u"%n%d%x %p arg %s"_s},
        {u"Percent %s"_s, u"5"_s, u"100% 5 %"_s},
        {u"Argument is no format %s"_s, u"%s %n"_s, u"Argument is no format %s %n"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateFormat(c.format, c.argument), c.expected);
}

// With no messages.ini the list still has five entries, each with a placeholder name, charset 1
// and the master list's file as its catalog.
TEST(LanguageList, DefaultsWithoutMessagesIni) {
    test::TempDir dir;
    TLanguages languages(test::FolderOf(dir.Path()));
    languages.LoadLanguageList();
    ASSERT_EQ(languages.LanguageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(languages.LanguageName(i), u"---"_s);
        EXPECT_EQ(languages.LanguageCharsetOf(i), 1);
        EXPECT_EQ(languages.LanguageFile(i), test::FolderOf(dir.Path()) + u"messages_uk.txt"_s);
    }
}

TEST(LanguageList, NamesInTheirOwnScriptAndCharsetLowByte) {
    test::TempDir dir;
    // Names are UTF-8 bytes. The literal is split before the "e" because a hex escape takes in all
    // hex digits that follow, and \x8ce would no longer be one byte.
    WriteBytes(dir / "messages.ini",
               "[Main]\nTotal=3\n[Names]\n1=\xc4\x8c"
               "e\xc5\xa1tina\n2=\xd0\xa0\xd1\x83\xd1\x81\xd1\x81"
               "\xd0\xba\xd0\xb8\xd0\xb9\n[Charsets]\n1=494\n2=204\n");
    TLanguages languages(test::FolderOf(dir.Path()));
    languages.LoadLanguageList();
    EXPECT_EQ(languages.LanguageName(1), u"Čeština"_s);
    EXPECT_EQ(languages.LanguageName(2), u"Русский"_s);
    languages.SetCurrentLanguage(1);
    // Only the low byte counts: 494 is 256 + 238, so the charset is 238.
    EXPECT_EQ(languages.LanguageCharset(), 494 & 0xFF);
    languages.SetCurrentLanguage(2);
    EXPECT_EQ(languages.LanguageCharset(), 204);
}

TEST(LanguageList, OutOfRangeCountsAndIndexes) {
    struct Case {
        const char* total;
        int count;
        int current;
        int effective;
    };
    const Case cases[] = {
        {"6", 6, 5, 5},       {"6", 6, 6, 0},                           // beyond the list: English
        {"6", 6, -1, 0},      {"150", 100, 99, 99},                     // the tables hold 100
        {"150", 100, 120, 0}, {"-4", 0, 0, 0},      {"many", 5, 4, 4},  // unreadable: default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + std::to_string(c.current));
        test::TempDir dir;
        WriteBytes(dir / "messages.ini", QByteArray("[Main]\nTotal=") + c.total + "\n");
        TLanguages languages(test::FolderOf(dir.Path()));
        languages.LoadLanguageList();
        // Must follow LoadLanguageList, since the index is judged against the loaded count: with 6
        // languages 5 is kept, while 6 and -1 fall back to 0.
        languages.SetCurrentLanguage(c.current);
        EXPECT_EQ(languages.LanguageCount(), c.count);
        EXPECT_EQ(languages.CurrentLanguage(), c.effective);
        // The count itself is the first index past the end, and asking for its name gives an empty
        // string.
        EXPECT_EQ(languages.LanguageName(c.count), QString());
    }
}

// Relies on the other tests' scopes having ended, as the installed table is shared by the whole
// process. The folders stay empty because only the tables' addresses are compared; leaving the
// inner scope must bring back outer, not nullptr.
TEST(InstalledCatalog, TextsPassUnchangedWithoutOneAndScopesNest) {
    EXPECT_EQ(InstalledLanguages(), nullptr);
    EXPECT_EQ(Translate(u"Open"_s), u"Open"_s);
    EXPECT_EQ(CurrentLanguage(), 0);
    EXPECT_EQ(LanguageCharset(), 1);

    test::TempDir dir;
    TLanguages outer(test::FolderOf(dir.Path()));
    TLanguages inner(test::FolderOf(dir.Path()));
    {
        TCatalogScope first(outer);
        {
            TCatalogScope second(inner);
            EXPECT_EQ(InstalledLanguages(), &inner);
        }
        EXPECT_EQ(InstalledLanguages(), &outer);
    }
    EXPECT_EQ(InstalledLanguages(), nullptr);
}

}  // namespace
}  // namespace velkor
