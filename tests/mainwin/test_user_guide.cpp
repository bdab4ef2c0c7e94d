// The user guide: one per language, each naming every key the menus define,
// shown in the interface language; and the About text.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeySequence>
#include <QListWidget>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBrowser>

#include "lang/Lang.h"
#include "mainwin/About.h"
#include "mainwin/UserGuide.h"
#include "tests/support/TempDir.h"
#include "tests/units/QStringPrinter.h"

namespace velkor {
namespace {

// Checks the user guide from three sides: the guide of each language against the English one, the
// keys it names against the key sequences found in the window sources, and the window that
// displays it; the About text comes last. A catalog name goes through GuideResourceOf to a
// resource that RawGuide loads. The raw text holds {key:...} marks, which GuideKeys collects and
// GuideHtml replaces with the shown names. KeysInSources reads C++ sources as plain text and hands
// Qt expressions to PortableKey, so that both sides meet as portable names such as Ctrl+S.
const QStringList CatalogFiles{"messages_uk.txt", "messages_cz.txt", "messages_de.txt",
                               "messages_fr.txt", "messages_pl.txt", "messages_ru.txt"};

QSet<QString> AsSet(const QStringList& list) { return {list.begin(), list.end()}; }

// "Qt::CTRL | Qt::Key_PageDown" as the portable text "Ctrl+PgDown".
QString PortableKey(const QString& expression) {
    static const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    int combination = 0;
    for (QString token : expression.split('|')) {
        token = token.trimmed().remove("Qt::");
        // The modifiers are tested by name because they are not members of Qt::Key: the lookup at
        // the end would return -1 for them, and OR-ing that in would set every bit.
        if (token == "CTRL")
            combination |= Qt::CTRL;
        else if (token == "SHIFT")
            combination |= Qt::SHIFT;
        else if (token == "ALT")
            combination |= Qt::ALT;
        else if (token == "Key_Backtab")
            combination |= Qt::Key_Tab;  // Shift+Tab as Qt sees it
        else
            combination |= keys.keyToValue(token.toLatin1());
    }
    return QKeySequence(combination).toString(QKeySequence::PortableText);
}

// Every key the main window's and the records window's sources give a
// command: standard keys, and combinations of Qt's key names.
QSet<QString> KeysInSources() {
    // Group 1 takes a standard key, group 2 a combination that begins with a modifier, group 3 a
    // lone key. Group 1 would also match names such as QKeySequence::NativeText, which the ok flag
    // below drops.
    static const QRegularExpression pattern(QStringLiteral(
        R"(QKeySequence::([A-Z]\w+)|(Qt::(?:CTRL|SHIFT|ALT)(?:\s*\|\s*Qt::\w+)*)|(Qt::Key_\w+))"));
    static const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
    QStringList files{VELKOR_SOURCE_DIR "/recordswin/RecordsWindow.cpp"};
    // The iterator is given no subdirectory flag, so it lists just the files directly in mainwin.
    for (QDirIterator it(VELKOR_SOURCE_DIR "/mainwin", {"*.cpp", "*.h"}); it.hasNext();)
        files.append(it.next());
    QSet<QString> found;
    for (const QString& path : files) {
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const QRegularExpressionMatch& m :
             pattern.globalMatch(QString::fromUtf8(file.readAll()))) {
            if (m.hasCaptured(1)) {
                bool ok = false;
                const int value = standard.keyToValue(m.captured(1).toLatin1(), &ok);
                // A standard key the platform binds to nothing shows in no menu.
                const QString key = QKeySequence(QKeySequence::StandardKey(value))
                                        .toString(QKeySequence::PortableText);
                if (ok && !key.isEmpty()) found.insert(key);
            } else {
                const QString key = PortableKey(m.captured(m.hasCaptured(2) ? 2 : 3));
                EXPECT_FALSE(key.isEmpty()) << m.captured(0).toStdString();
                found.insert(key);
            }
        }
    }
    return found;
}

// English is the reference for the number of chapters, their anchors and the keys. Its chapters
// come from the raw text and those of each language from the converted HTML, so a conversion that
// harmed the headings would fail here too.
TEST(UserGuide, EveryLanguageHasItsOwnWholeGuide) {
    const QString english = RawGuide(GuideResourceOf("messages_uk.txt"));
    ASSERT_FALSE(english.isEmpty());
    const QList<TGuideSection> chapters = GuideSections(english);
    ASSERT_EQ(chapters.size(), 9);
    QSet<QString> resources;
    for (const QString& catalog : CatalogFiles) {
        SCOPED_TRACE(catalog.toStdString());
        const QString resource = GuideResourceOf(catalog);
        resources.insert(resource);
        const QString raw = RawGuide(resource);
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_LE(raw.count('\n'), 120);
        // Compared as sets: a translation may name the keys in another order or more often, but
        // may neither lack one nor add one.
        EXPECT_EQ(AsSet(GuideKeys(raw)), AsSet(GuideKeys(english)));
        const QList<TGuideSection> own = GuideSections(GuideHtml(raw));
        // Must be fatal, since the loop below uses the index of one list in the other.
        ASSERT_EQ(own.size(), chapters.size());
        for (int i = 0; i < own.size(); ++i) {
            EXPECT_EQ(own[i].Anchor, chapters[i].Anchor);
            EXPECT_FALSE(own[i].Title.isEmpty());
        }
        EXPECT_FALSE(GuideHtml(raw).contains("{key:"));
    }
    // A language that fell back to the English guide would share its resource, and six catalogs
    // would then give five resources.
    EXPECT_EQ(resources.size(), CatalogFiles.size());
    EXPECT_EQ(GuideResourceOf("messages_xx.txt"), GuideResourceOf("messages_uk.txt"));
    EXPECT_EQ(GuideResourceOf({}), GuideResourceOf("messages_uk.txt"));
}

TEST(UserGuide, NamesEveryKeyTheWindowsDefine) {
    const QSet<QString> defined = KeysInSources();
    // An empty scan would let the loop below pass without checking a single key, so two known keys
    // are demanded first.
    ASSERT_TRUE(defined.contains("Ctrl+S"));  // the scan itself works
    ASSERT_TRUE(defined.contains("Ctrl+PgDown"));
    const QSet<QString> named = AsSet(GuideKeys(RawGuide(GuideResourceOf("messages_uk.txt"))));
    for (const QString& key : defined)
        EXPECT_TRUE(named.contains(key)) << key.toStdString() << " is not in the guide";
    EXPECT_TRUE(named.contains("F1"));
}

TEST(UserGuide, KeysAreShownAsTheMenusShowThem) {
    // The expected text is built with NativeText because the spelling of a key depends on the
    // platform and its language.
    EXPECT_EQ(
        GuideHtml("{key:Ctrl+Shift+S} and {key:Ctrl+PgDown}"),
        "<b>" + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText) +
            "</b> and <b>" +
            QKeySequence(Qt::CTRL | Qt::Key_PageDown).toString(QKeySequence::NativeText) + "</b>");
    EXPECT_EQ(GuideHtml("{key:Fn<x>+Q}"), "<b>Fn&lt;x&gt;+Q</b>");  // not a key: shown as written
}

TEST(UserGuide, WindowShowsTheGuideOfTheInterfaceLanguage) {
    // The window works on a copy of the language files, as loading a catalog writes to its folder.
    test::TempDir dir;
    const QString folder = QString::fromStdString((dir / "language").string()) + "/";
    QDir().mkpath(folder);
    const QDir source(VELKOR_SOURCE_DIR "/data/language");
    for (const QString& name : source.entryList({"messages*"}, QDir::Files))
        QFile::copy(source.filePath(name), folder + name);
    TLanguages languages(folder);
    languages.LoadLanguageList();
    const TCatalogScope scope(languages);

    TUserGuideF guide;
    EXPECT_EQ(guide.Resource(), GuideResourceOf("messages_uk.txt"));
    EXPECT_EQ(guide.windowTitle(), "User guide");
    EXPECT_TRUE(guide.Text->toPlainText().contains("Read the valve database"));

    // The order matters: first the index, then its catalog, and only then is the open window told
    // to take over the new texts.
    languages.SetCurrentLanguage(2);  // Deutsch
    languages.LoadCatalog();
    guide.ApplyLanguage();
    EXPECT_EQ(guide.Resource(), GuideResourceOf("messages_de.txt"));
    EXPECT_EQ(guide.windowTitle(), "Benutzerhandbuch");
    EXPECT_TRUE(guide.Text->toPlainText().contains("Ventildatenbank lesen"));
    // Fatal because item(0) of an empty list is a null pointer.
    ASSERT_EQ(guide.Contents->count(), 9);
    EXPECT_EQ(guide.Contents->item(0)->text(), "1. Ventildatenbank lesen");
    // The window is shown before the last chapter is chosen, since the scroll bar has a useful
    // range only once the text is laid out.
    guide.show();
    guide.Contents->setCurrentRow(8);  // the keys, at the end
    EXPECT_GT(guide.Text->verticalScrollBar()->value(), 0);
}

// Three states are told apart: no instrument, an instrument whose version is not yet known, and
// one with a version. The tag in the last version shows that text from the instrument is escaped.
TEST(About, NamesProgramVersionLicenceAndTheInstrumentAsPlugged) {
    const QString without = AboutText("0.2.4", AboutInstrument::Absent, {});
    EXPECT_TRUE(without.contains(ProgramTitle));
    EXPECT_TRUE(without.contains("Version 0.2.4"));
    EXPECT_TRUE(without.contains("All rights reserved"));
    EXPECT_TRUE(without.contains("No instrument connected"));
    const QString unknown = AboutText("0.2.4", AboutInstrument::Present, {});
    EXPECT_TRUE(
        unknown.contains("An instrument is connected - Test USB reads its firmware version"))
        << unknown.toStdString();
    const QString with = AboutText("0.2.4", AboutInstrument::Present, "1.3.2<b>");
    EXPECT_TRUE(with.contains("Instrument firmware 1.3.2&lt;b&gt;"));
    for (const QString& present : {unknown, with})
        EXPECT_FALSE(present.contains("No instrument")) << present.toStdString();
}

}  // namespace
}  // namespace velkor
