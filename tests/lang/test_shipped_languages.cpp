// The language folder that ships with the program, and the source texts that
// must be in it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <filesystem>
#include <map>
#include <set>

#include "fileio/FileError.h"
#include "lang/Lang.h"
#include "lang/QtTranslations.h"
#include "tests/lang/LangFiles.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

// The path is set by the build. The tests only read from this folder and work on a copy.
const std::filesystem::path ShippedFolder = VELKOR_LANGUAGE_SOURCE;

// What the shipped list must say about one language: its name, charset number and catalog file.
struct Shipped {
    const char16_t* name;
    int charset;
    const char* file;
};
// The position in this table is the language index, so the order must match the shipped
// messages.ini. English is 0 and has no translations to check, which is why loops over catalogs
// start at 1.
const Shipped Languages[] = {
    {u"English", 0, "messages_uk.txt"},  {u"Čeština", 238, "messages_cz.txt"},
    {u"Deutsch", 0, "messages_de.txt"},  {u"Français", 0, "messages_fr.txt"},
    {u"Polski", 238, "messages_pl.txt"}, {u"Русский", 204, "messages_ru.txt"},
};
constexpr int LanguageTotal = std::size(Languages);

// A copy of the shipped folder, since loading a catalog writes its to-do file.
class ShippedLanguages : public ::testing::Test {
  protected:
    // Declared before the languages, which take its path when they are built.
    test::TempDir dir;
    TLanguages languages{test::FolderOf(dir.Path())};

    // Only files directly in the folder are copied, subfolders are passed over. The list is loaded
    // last, once its file is in place.
    void SetUp() override {
        for (const auto& entry : std::filesystem::directory_iterator(ShippedFolder)) {
            if (entry.is_regular_file()) {
                std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
            }
        }
        languages.LoadLanguageList();
    }

    // The English file doubles as the master list of all texts. If it cannot be read the result is
    // an empty list, so a test that loops over it must first make sure that it holds something.
    QStringList MasterTexts() const {
        return ReadMasterList(test::FolderOf(dir.Path()) + u"messages_uk.txt"_s)
            .value_or(QStringList());
    }
};

TEST_F(ShippedLanguages, ListNamesEachLanguageInItsOwnScript) {
    // This has to stop the test on a mismatch, because the loop below uses the count of the table
    // as an index into the loaded list.
    ASSERT_EQ(languages.LanguageCount(), LanguageTotal);
    for (int i = 0; i < LanguageTotal; ++i) {
        EXPECT_EQ(languages.LanguageName(i), QString::fromUtf16(Languages[i].name));
        EXPECT_EQ(languages.LanguageCharsetOf(i), Languages[i].charset);
        EXPECT_EQ(languages.LanguageFile(i),
                  test::FolderOf(dir.Path()) + QString::fromLatin1(Languages[i].file));
    }
}

// Every line of a shipped file is one entry "text;" TAB translation CR LF.
TEST_F(ShippedLanguages, FilesAreUtf16WithByteOrderMarkAndOneEntryPerLine) {
    for (const Shipped& language : Languages) {
        SCOPED_TRACE(language.file);
        const QByteArray bytes = test::ReadBytes(dir / language.file);
        ASSERT_GE(bytes.size(), 2);
        EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));
        // An odd number of bytes would mean a file cut inside a code unit.
        ASSERT_EQ(bytes.size() % 2, 0);
        // The byte order mark is one code unit, so the text starts one further on and is one
        // shorter: 10 bytes are 5 units, of which 4 are text.
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(bytes.constData()) + 1, bytes.size() / 2 - 1);
        ASSERT_TRUE(text.endsWith(u"\r\n"_s));
        // The last CR LF is cut off before splitting, or the list would end with an empty line
        // that is no entry.
        const QStringList lines = text.chopped(2).split(u"\r\n"_s);
        for (const QString& line : lines) {
            // After the split on CR LF, a carriage return or line feed still left in a line stands
            // alone, which would break the rule of one entry per line.
            EXPECT_EQ(line.count(u'\n') + line.count(u'\r'), 0) << line.toStdString();
            // Greater than 0 and not just found, so the text before the separator cannot be empty.
            EXPECT_GT(line.indexOf(u";\t"_s), 0) << line.toStdString();
        }
        if (QString::fromLatin1(language.file) == u"messages_uk.txt"_s) {
            EXPECT_EQ(MasterTexts().size(), lines.size());
            continue;
        }
        // The index comes from the distance to the start of the table. This works only because the
        // loop variable is a reference into the table and not a copy.
        const int index = static_cast<int>(&language - Languages);
        languages.SetCurrentLanguage(index);
        ASSERT_TRUE(languages.LoadCatalog());
        // A line that did not become an entry of its own would make the two counts differ.
        EXPECT_EQ(languages.CatalogCount(), lines.size());
    }
}

TEST_F(ShippedLanguages, EveryMasterTextIsTranslatedInEveryCatalog) {
    const QStringList master = MasterTexts();
    // Without this an empty or cut master list would let the loop below pass with little or
    // nothing checked.
    ASSERT_GT(master.size(), 100);
    for (int i = 1; i < LanguageTotal; ++i) {
        SCOPED_TRACE(Languages[i].file);
        languages.SetCurrentLanguage(i);
        ASSERT_TRUE(languages.LoadCatalog());
        const auto todo = dir / (std::string(Languages[i].file) + ".todo");
        EXPECT_FALSE(std::filesystem::exists(todo)) << "missing texts in " << todo;
        // Texts are asked for exactly as the master list holds them, blanks included.
        for (const QString& text : master) {
            const QString translated = languages.Translate(text);
            EXPECT_FALSE(translated.trimmed().isEmpty()) << text.toStdString();
            // A translation has to keep as many %s places as its source text, since the values
            // filled in are the same for every language.
            EXPECT_EQ(translated.count(u"%s"_s), text.count(u"%s"_s)) << text.toStdString();
        }
        EXPECT_FALSE(std::filesystem::exists(todo));
    }
}

// Failures of files reach the windows as codes; the catalog must know their texts.
TEST_F(ShippedLanguages, FileErrorTextsAreInTheMasterList) {
    const QStringList master = MasterTexts();
    // The codes are listed by hand, so a new one is checked only after it is added here. The
    // comparison is exact, case included.
    for (const FileErrorCode code :
         {FileErrorCode::DiskFull, FileErrorCode::AccessDenied, FileErrorCode::NotFound,
          FileErrorCode::Damaged, FileErrorCode::WriteFailed, FileErrorCode::ReadFailed}) {
        EXPECT_TRUE(master.contains(QString::fromLatin1(FileErrorText(code))))
            << FileErrorText(code);
    }
}

TEST_F(ShippedLanguages, CzechMenuText) {
    languages.SetCurrentLanguage(1);
    ASSERT_TRUE(languages.LoadCatalog());
    // The free functions below take no language argument. The scope makes this fixture's catalog
    // the one they use.
    TCatalogScope scope(languages);
    EXPECT_EQ(Translate(u"Open project from Velkor10"_s), u"Otevřít projekt z Velkor10"_s);
    // The colon and the blank behind it are added by the function. The catalog itself is asked for
    // "Branch" alone.
    EXPECT_EQ(TranslateColon(u"Branch"_s), u"Větev: "_s);
}

// Turns the inside of a C++ string literal into the text it stands for. \n, \t and \r become their
// control characters, any other escaped character stands for itself, as in \" and \\, and a lone
// backslash at the very end is kept.
QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
    }
    return out;
}

// The arguments of the call whose opening parenthesis is at `open`.
QString Arguments(const QString& source, qsizetype open) {
    // The depth counts open parentheses, and the call ends where it returns to 0. Literals are
    // skipped as a whole, so Translate(Name("a)")) yields Name("a)") and is not ended by the
    // parenthesis inside the quotes.
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"') {
            for (++i; i < source.size() && source[i] != u'"'; ++i) {
                // An escaped character is stepped over, so \" does not end the literal.
                if (source[i] == u'\\') ++i;
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return source.mid(open + 1, i - open - 1);
        }
    }
    // The parentheses never closed, so there are no arguments to give.
    return {};
}

struct SourceFile {
    QString path;
    QString text;
};

// Reads the .cpp and .h files below the source root, with paths kept relative to it for use in
// messages.
std::vector<SourceFile> ProgramSources() {
    std::vector<SourceFile> files;
    const QString root = QString::fromUtf8(VELKOR_SOURCE_ROOT);
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // One more than the length of the root also drops the slash behind it.
        const QString relative = path.mid(root.size() + 1);
        // Build folders, and tests, which make up texts of their own.
        if (relative.startsWith(u"build"_s) || relative.startsWith(u"tests/"_s) ||
            relative.startsWith(u'.'))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.push_back({relative, QString::fromUtf8(file.readAll())});
    }
    return files;
}

// Texts handed to the catalog: the string literal that opens the argument of a
// Translate operation, and text constants named in the argument by their
// namespace ("device_text::Sending").
std::map<QString, QString> CatalogTextsInSources() {
    // The group catches only the opening parenthesis, since its position is what Arguments starts
    // from. The word boundary keeps longer names that merely end in Translate from matching.
    static const QRegularExpression call(
        uR"re(\bTranslate(?:Spaced|Colon|Bang|Ellipsis|Format)?\s*(\())re"_s);
    // Anchored to the start of the argument, so a literal further along is not taken for the
    // catalog text. For u"Branch"_s it catches Branch, still escaped. The raw string needs its own
    // "re" delimiter because the pattern contains a parenthesis followed by a quote, which would
    // end a plain one.
    static const QRegularExpression leadingLiteral(
        uR"re(^\s*(?:QStringLiteral\s*\(\s*|QString\s*\(\s*|QString::fromUtf8\s*\(\s*)?(?:u8|u)?"((?:[^"\\\n]|\\.)*)")re"_s);
    // The body may hold no braces, so only a namespace that consists of simple constants matches,
    // and not one with functions or classes in it.
    static const QRegularExpression block(uR"re(namespace\s+(\w+)\s*\{([^{}]*)\})re"_s);
    static const QRegularExpression constant(
        uR"re((\w+)\s*(?:\[\])?\s*=\s*(?:QStringLiteral\s*\(\s*)?(?:u8|u)?"((?:[^"\\\n]|\\.)*)")re"_s);
    static const QRegularExpression qualified(uR"re(\b(\w+::\w+)\b)re"_s);

    const std::vector<SourceFile> files = ProgramSources();
    // All constants are gathered before any call is looked at, because a constant may be defined
    // in one file and used in another.
    std::map<QString, QString> constants;  // "namespace::Name" -> text
    for (const SourceFile& file : files) {
        for (auto b = block.globalMatch(file.text); b.hasNext();) {
            const auto found = b.next();
            for (auto c = constant.globalMatch(found.captured(2)); c.hasNext();) {
                const auto match = c.next();
                constants[found.captured(1) + u"::"_s + match.captured(1)] =
                    Unescape(match.captured(2));
            }
        }
    }

    // emplace keeps the first entry, so a text used in several files is reported with the first
    // one found.
    std::map<QString, QString> texts;  // text -> file that hands it over
    for (const SourceFile& file : files) {
        for (auto c = call.globalMatch(file.text); c.hasNext();) {
            const QString arguments = Arguments(file.text, c.next().capturedStart(1));
            const auto literal = leadingLiteral.match(arguments);
            if (literal.hasMatch()) texts.emplace(Unescape(literal.captured(1)), file.path);
            for (auto q = qualified.globalMatch(arguments); q.hasNext();) {
                // The pattern matches any qualified name, including QString::fromUtf8. Names that
                // are not known text constants are passed over here.
                const auto named = constants.find(q.next().captured(1));
                if (named != constants.end()) texts.emplace(named->second, file.path);
            }
        }
    }
    return texts;
}

TEST_F(ShippedLanguages, EverySourceTextIsInTheMasterListAndEveryCatalog) {
    const auto texts = CatalogTextsInSources();
    // A wrong source root would find no texts, and the loop below would then pass without checking
    // anything.
    ASSERT_FALSE(texts.empty()) << "no texts found under " << VELKOR_SOURCE_ROOT;
    // The catalog finds a text whatever its case ("Print Preview", "Print preview").
    std::set<QString> known;
    // Both sides are put in lower case, so that the comparison is as lenient as the catalog's own
    // lookup.
    for (const QString& text : MasterTexts()) known.insert(text.toLower());
    for (const auto& [text, where] : texts) {
        EXPECT_TRUE(known.count(text.toLower()))
            << where.toStdString() << ": \"" << text.toStdString()
            << "\" is not in data/language/tools/messages.tsv";
    }
    // The catalogs cover the master list (see above), hence every source text.
}

// Qt's own texts follow every shipped language; English takes Qt's defaults.
TEST_F(ShippedLanguages, QtTextsFollowTheLanguage) {
    // A function and not a stored text, because the answer has to be fetched anew after each
    // change of language.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    // The language list names its catalogs by their whole path.
    EXPECT_EQ(CatalogLocale(languages.LanguageFolder() + "messages_cz.txt"), "cs");
    EXPECT_EQ(CatalogLocale(languages.LanguageFolder() + "messages_uk.txt"), "");
    int translated = 0;
    for (int i = 0; i < languages.LanguageCount(); ++i) {
        languages.SetCurrentLanguage(i);
        const QString locale = CatalogLocale(languages.LanguageFile(i));
        const bool installed = InstallQtTranslations(languages);
        // An empty locale means that there is nothing to install, so the two must agree for every
        // language. The next check sees the effect itself: Cancel stays English exactly where the
        // locale is empty.
        EXPECT_EQ(installed, !locale.isEmpty()) << languages.LanguageFile(i).toStdString();
        EXPECT_EQ(cancel() == "Cancel", locale.isEmpty()) << locale.toStdString();
        if (locale == "cs") {
            EXPECT_EQ(cancel(), QString::fromUtf8("Zrušit"));
        }
        translated += installed;
    }
    // Every shipped language but English.
    EXPECT_EQ(translated, languages.LanguageCount() - 1);
    // A translation is still installed from the last round of the loop. Going back to English must
    // remove it, or Cancel would stay in that language. It also leaves Qt with its default texts
    // for whatever runs next.
    languages.SetCurrentLanguage(0);
    EXPECT_FALSE(InstallQtTranslations(languages));
    EXPECT_EQ(cancel(), "Cancel");
}

}  // namespace
}  // namespace velkor
