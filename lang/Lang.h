#pragma once
// The message catalog: every text the user program shows is written in English
// and passed through Translate when it is shown. TLanguages holds the language
// list and the catalog of the current language; the program's entry point
// creates one and installs it with TCatalogScope, and the free Translate family
// works over the installed one (texts pass unchanged while none is installed).

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace velkor {

inline constexpr int MaxLanguages = 100;       // room of the language tables
inline constexpr int CatalogSlots = 1000;      // room of the catalog tables
inline constexpr int MaxCatalogEntries = 999;  // entries loaded from one catalog file
inline constexpr char MasterListName[] = "messages_uk.txt";

class TLanguages {
  public:
    // languageFolder ends with "/"; empty means "language/" beside the executable.
    explicit TLanguages(QString languageFolder = {});

    static QString DefaultLanguageFolder();

    // Reads messages.ini of LanguageFolder into the language tables.
    void LoadLanguageList();
    // Reloads the catalog of the current language and rebuilds its to-do file.
    bool LoadCatalog();

    QString Translate(const QString& text) const;
    QString TranslateFormat(const QString& format, const QString& argument) const;
    // Low byte of the current language's character-set number.
    int LanguageCharset() const;

    const QString& LanguageFolder() const { return folder_; }
    int LanguageCount() const { return languageCount_; }
    QString LanguageName(int index) const;
    int LanguageCharsetOf(int index) const;
    QString LanguageFile(int index) const;

    // An index outside the language list counts as 0 (the program's English).
    int CurrentLanguage() const;
    void SetCurrentLanguage(int index) { currentLanguage_ = index; }

    int CatalogCount() const { return catalogCount_; }
    // Where texts missing from the current catalog are collected.
    QString TodoFile() const;

  private:
    QString folder_;
    int languageCount_ = 0;
    std::array<QString, MaxLanguages> names_;
    std::array<int, MaxLanguages> charsets_{};
    std::array<QString, MaxLanguages> files_;
    int currentLanguage_ = 0;

    std::array<QString, CatalogSlots> keys_;
    std::array<QString, CatalogSlots> texts_;
    int catalogCount_ = 0;

    void AppendToTodo(const QString& text) const;
};

// The English texts of a master list as written (outer blanks kept), empty
// ones skipped; nothing when the file cannot be opened.
std::optional<QStringList> ReadMasterList(const QString& path);

// Installs a catalog for the free functions below for the scope's lifetime and
// restores the previous one afterwards.
class TCatalogScope {
  public:
    explicit TCatalogScope(TLanguages& languages);
    ~TCatalogScope();
    TCatalogScope(const TCatalogScope&) = delete;
    TCatalogScope& operator=(const TCatalogScope&) = delete;

  private:
    TLanguages* previous_;
};

// The installed catalog, or nullptr.
TLanguages* InstalledLanguages();

QString Translate(const QString& text);
QString TranslateSpaced(const QString& text);    // " " + text + " "
QString TranslateColon(const QString& text);     // text + ": "
QString TranslateBang(const QString& text);      // text + "!"
QString TranslateEllipsis(const QString& text);  // text + "..."
// Replaces the first "%s" of the translated format by the argument and "%%" by "%".
QString TranslateFormat(const QString& format, const QString& argument);
// The filter of a file dialog: the translated caption with its patterns,
// then "All Files (*)" translated, e.g. FileFilter("Project files", "*.proj").
QString FileFilter(const char* caption, const QString& patterns);
int LanguageCharset();
// Index of the interface language; 0 while no catalog is installed.
int CurrentLanguage();

}  // namespace velkor
