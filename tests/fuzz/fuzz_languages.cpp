// The language list and the catalogs. The first input byte says which file of
// the language folder the rest replaces (messages.ini, a catalog, the master
// list); the other files are the shipped ones. The languages that read the
// replaced file are chosen in turn (all of them for messages.ini), their
// catalogs loaded and texts translated.

#include <QDir>
#include <QFile>

#include "lang/Lang.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

const char* const FolderFiles[] = {"messages.ini", "messages_cz.txt", MasterListName,
                                   "messages_ru.txt"};
// The shipped list's index of each file's language; -1: every language.
constexpr int LanguageOfFile[] = {-1, 1, 1, 5};
constexpr int LanguagesTried = 8;

QString ShippedFile(const char* name) {
    return QStringLiteral(VELKOR_SOURCE_DIR "/data/language/") + QString::fromLatin1(name);
}

// Names from messages.ini are paths below the folder; one that climbs out of
// it would let the fuzzer read and write files elsewhere.
bool StaysInFolder(const QString& file, const QString& folder) {
    return file.startsWith(folder) && !file.mid(folder.size()).contains(QStringLiteral(".."));
}

QString Folder() {
    static const QString folder = [] {
        const QString path = fuzz::ScratchPath("language");
        QDir().mkpath(path);
        return path + u'/';
    }();
    return folder;
}

// Writes the input over one file; the file replaced in the previous run gets
// its shipped bytes back.
void PrepareFolder(int replaced, const QByteArray& bytes) {
    static const auto shipped = [] {
        std::vector<QByteArray> files;
        for (const char* name : FolderFiles) {
            files.push_back(fuzz::ReadWholeFile(ShippedFile(name)));
            fuzz::WriteScratchFile(Folder() + name, files.back());
        }
        return files;
    }();
    static int previous = -1;
    if (previous >= 0 && previous != replaced)
        fuzz::WriteScratchFile(Folder() + FolderFiles[previous], shipped[std::size_t(previous)]);
    fuzz::WriteScratchFile(Folder() + FolderFiles[replaced], bytes);
    previous = replaced;
}

void TranslateSome(const TLanguages& languages, const QStringList& texts) {
    for (const QString& text : texts) {
        const QString translated = languages.Translate(text);
        if (languages.CurrentLanguage() == 0)
            Check(translated == text, "the program's English passes unchanged", text);
        languages.TranslateFormat(text, QStringLiteral("%s"));
    }
}

void TryLanguage(TLanguages& languages, int index, const QStringList& texts) {
    languages.SetCurrentLanguage(index);
    Check(languages.CurrentLanguage() >= 0 &&
              languages.CurrentLanguage() < std::max(1, languages.LanguageCount()),
          "the current language is one of the list");
    const QString file = languages.LanguageFile(languages.CurrentLanguage());
    if (!file.isEmpty() && !StaysInFolder(file, languages.LanguageFolder())) return;
    languages.LanguageName(index);
    languages.LanguageCharset();
    if (!languages.LoadCatalog()) return;
    Check(languages.CatalogCount() >= 0 && languages.CatalogCount() <= MaxCatalogEntries,
          "the catalog fits its table");
    TranslateSome(languages, texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int replaced = data[0] % int(std::size(FolderFiles));
    PrepareFolder(replaced, fuzz::InputBytes(data + 1, size - 1));

    const auto master = ReadMasterList(Folder() + MasterListName);
    Check(master.has_value(), "the master list can be read");
    const QStringList texts = master->mid(0, 20) + QStringList{QString(), QStringLiteral("%s %%")};

    TLanguages languages(Folder());
    languages.LoadLanguageList();
    Check(languages.LanguageCount() >= 0 && languages.LanguageCount() <= MaxLanguages,
          "the language list fits its table");
    if (LanguageOfFile[replaced] >= 0) {
        TryLanguage(languages, LanguageOfFile[replaced], texts);
    } else {
        for (int i = 0; i < std::min(languages.LanguageCount(), LanguagesTried); ++i)
            TryLanguage(languages, i, texts);
    }
    TryLanguage(languages, languages.LanguageCount(), texts);
    Check(languages.LanguageName(languages.LanguageCount()).isEmpty(),
          "a language beyond the list has no name");
    return 0;
}
