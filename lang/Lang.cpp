/*
 * Reads UTF-16 message catalogs into parallel key and text tables and answers lookups from them,
 * noting missing texts in a to-do file beside the catalog. LoadLanguageList fills the language
 * tables, SetCurrentLanguage picks an index, and LoadCatalog must follow each change, since
 * lookups search whatever was loaded last. Loading also runs the master list through Translate, so
 * the to-do file is rebuilt as a side effect. The free functions reach the same object through one
 * file-wide pointer that TCatalogScope sets and restores.
 */
#include "lang/Lang.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "fileio/AppFolders.h"
#include "lang/FillFormat.h"
#include "lang/IniText.h"

namespace velkor {

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t Lf = u'\n';
constexpr char16_t Cr = u'\r';
constexpr char16_t Tab = u'\t';
constexpr char16_t Separator = u';';

// Not owned: the TLanguages given to a TCatalogScope must outlive that scope.
TLanguages* installed = nullptr;

// Reads a file as a sequence of little-endian 16-bit code units; a trailing odd
// byte is not a code unit.
class TUnitReader {
  public:
    explicit TUnitReader(QFile& file) : file_(file) {}

    std::optional<char16_t> Next() {
        // A unit needs two bytes; with one or none left the buffer is refilled first.
        if (pos_ + 1 >= buffer_.size() && !Fill()) return std::nullopt;
        const auto low = static_cast<unsigned char>(buffer_[pos_]);
        const auto high = static_cast<unsigned char>(buffer_[pos_ + 1]);
        pos_ += 2;
        return static_cast<char16_t>(low | (high << 8));
    }

    bool AtEnd() { return pos_ + 1 >= buffer_.size() && !Fill(); }

  private:
    QFile& file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;

    bool Fill() {
        // An unread odd byte moves to the front, so a unit split between two reads is joined
        // again.
        QByteArray rest = buffer_.mid(pos_);
        const QByteArray more = file_.read(64 * 1024);
        buffer_ = rest + more;
        pos_ = 0;
        return buffer_.size() >= 2;
    }
};

QString LowerCase(const QString& text) { return text.toLower(); }

// English text up to ";" (or the end).
QString ReadKey(TUnitReader& reader) {
    QString key;
    while (auto unit = reader.Next()) {
        // The separator is consumed here, so the next read starts right after it.
        if (*unit == Separator) break;
        key.append(QChar(*unit));
    }
    return key;
}

// Optional separator, then the translation up to LF; TAB and CR never belong to it.
QString ReadTranslation(TUnitReader& reader) {
    QString text;
    auto unit = reader.Next();
    if (!unit) return text;
    // Only one leading blank is dropped: "; Datei" gives "Datei", while a second space would stay
    // in the text.
    if (*unit != u' ' && *unit != Tab && *unit != Cr) text.append(QChar(*unit));
    while ((unit = reader.Next()) && *unit != Lf) {
        if (*unit != Tab && *unit != Cr) text.append(QChar(*unit));
    }
    return text;
}

// Strips spaces and control characters up to U+0020 from both ends; a no-break space stays, unlike
// with QString::trimmed.
QString TrimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ') ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ') --end;
    return text.mid(begin, end - begin);
}

// Low byte first whatever the machine's byte order, as TUnitReader expects: U+0441 becomes 0x41,
// 0x04.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

TLanguages::TLanguages(QString languageFolder)
    : folder_(languageFolder.isEmpty() ? DefaultLanguageFolder() : std::move(languageFolder)) {
    if (!folder_.endsWith(u'/')) folder_ += u'/';
    charsets_.fill(1);
}

// Needs the QCoreApplication to exist, and so does constructing TLanguages with an empty folder.
QString TLanguages::DefaultLanguageFolder() {
    return AppFoldersFor(QCoreApplication::applicationFilePath()).LanguageFolder;
}

void TLanguages::LoadLanguageList() {
    const TIniTexts ini(folder_ + QStringLiteral("messages.ini"));
    bool ok = false;
    int total = ini.Text(QStringLiteral("Main"), QStringLiteral("Total"), QString()).toInt(&ok);
    // Only a missing or non-numeric total becomes 5; a written 0 stays 0, and 250 is cut to 100
    // below.
    if (!ok) total = 5;
    // Languages beyond the tables' room are ignored.
    languageCount_ = std::clamp(total, 0, MaxLanguages);
    for (int i = 0; i < languageCount_; ++i) {
        const QString key = QString::number(i);
        names_[i] = ini.Text(QStringLiteral("Names"), key, QStringLiteral("---"));
        const int charset = ini.Text(QStringLiteral("Charsets"), key, QString()).toInt(&ok);
        charsets_[i] = ok ? charset : 1;
        files_[i] =
            folder_ + ini.Text(QStringLiteral("Files"), key, QString::fromLatin1(MasterListName));
    }
}

int TLanguages::CurrentLanguage() const {
    // Checked on reading rather than on setting, so an index may be set before the language list
    // is loaded.
    return currentLanguage_ >= 0 && currentLanguage_ < languageCount_ ? currentLanguage_ : 0;
}

QString TLanguages::LanguageName(int index) const {
    return index >= 0 && index < languageCount_ ? names_[index] : QString();
}

int TLanguages::LanguageCharsetOf(int index) const {
    return index >= 0 && index < languageCount_ ? charsets_[index] : 1;
}

QString TLanguages::LanguageFile(int index) const {
    return index >= 0 && index < languageCount_ ? files_[index] : QString();
}

QString TLanguages::TodoFile() const {
    const QString file = LanguageFile(CurrentLanguage());
    return file.isEmpty() ? QString() : file + QStringLiteral(".todo");
}

// A configured 460 gives 204 here, while LanguageCharsetOf still returns 460.
int TLanguages::LanguageCharset() const { return LanguageCharsetOf(CurrentLanguage()) & 0xFF; }

bool TLanguages::LoadCatalog() {
    QFile catalog(LanguageFile(CurrentLanguage()));
    if (!catalog.open(QIODevice::ReadOnly)) return false;
    TUnitReader reader(catalog);
    // The first unit is dropped unseen, so the catalog must start with a byte-order mark.
    reader.Next();
    int count = 0;
    while (count < MaxCatalogEntries && !reader.AtEnd()) {
        keys_[count] = LowerCase(ReadKey(reader));
        texts_[count] = ReadTranslation(reader);
        ++count;
    }
    // Set before the master list is checked below, because Translate searches only this many
    // entries.
    catalogCount_ = count;
    catalog.close();

    const QString todo = TodoFile();
    // Misses are appended, so the old list has to go before the new one is collected.
    if (!todo.isEmpty()) QFile::remove(todo);

    const auto master = ReadMasterList(folder_ + QString::fromLatin1(MasterListName));
    if (!master) return false;
    for (const QString& text : *master) {
        const QString trimmed = TrimControls(text);
        // Called only for its side effect: a text without an entry lands in the to-do file. For
        // language 0 it returns at once and nothing is written.
        if (!trimmed.isEmpty()) Translate(trimmed);
    }
    return true;
}

QString TLanguages::Translate(const QString& text) const {
    if (CurrentLanguage() == 0) return text;
    const QString key = LowerCase(text);
    // The first of several equal keys wins; case is ignored because both sides are lower-cased.
    for (int i = 0; i < catalogCount_; ++i) {
        if (keys_[i] == key) return texts_[i];
    }
    AppendToTodo(text);
    return text;
}

void TLanguages::AppendToTodo(const QString& text) const {
    const QString path = TodoFile();
    if (path.isEmpty()) return;
    QFile todo(path);
    // Asked before opening, which creates the file; only a new file gets the byte-order mark.
    const bool fresh = !todo.exists();
    if (!todo.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QString line;
    if (fresh) line += QChar(ByteOrderMark);
    line += text + QChar(Separator) + QChar(Tab) + QChar(Lf);
    todo.write(Utf16Le(line));
}

QString TLanguages::TranslateFormat(const QString& format, const QString& argument) const {
    // The format is looked up before it is filled, so the catalog key holds the placeholder and
    // not the argument.
    return FillFormat(Translate(format), argument);
}

std::optional<QStringList> ReadMasterList(const QString& path) {
    QFile master(path);
    if (!master.open(QIODevice::ReadOnly)) return std::nullopt;
    TUnitReader reader(master);
    // Skips the byte-order mark.
    reader.Next();
    QStringList texts;
    while (!reader.AtEnd()) {
        const QString text = ReadKey(reader);
        // The line end of the master list: TAB, CR, LF.
        for (int i = 0; i < 3; ++i) reader.Next();
        if (!text.isEmpty()) texts.append(text);
    }
    return texts;
}

// Scopes nest like a stack: each remembers the catalog it replaced, so they must end in reverse
// order.
TCatalogScope::TCatalogScope(TLanguages& languages) : previous_(installed) {
    installed = &languages;
}

TCatalogScope::~TCatalogScope() { installed = previous_; }

TLanguages* InstalledLanguages() { return installed; }

QString Translate(const QString& text) { return installed ? installed->Translate(text) : text; }

QString TranslateSpaced(const QString& text) {
    // The blanks are added after the lookup, so the catalog needs only the bare text; the variants
    // below work alike.
    return QStringLiteral(" ") + Translate(text) + QStringLiteral(" ");
}

QString TranslateColon(const QString& text) { return Translate(text) + QStringLiteral(": "); }

QString TranslateBang(const QString& text) { return Translate(text) + QStringLiteral("!"); }

QString TranslateEllipsis(const QString& text) { return Translate(text) + QStringLiteral("..."); }

QString TranslateFormat(const QString& format, const QString& argument) {
    return FillFormat(Translate(format), argument);
}

QString FileFilter(const char* caption, const QString& patterns) {
    // ";;" separates filters in Qt's file dialogs; the patterns themselves are not translated.
    return Translate(caption) + QStringLiteral(" (") + patterns + QStringLiteral(");;") +
           Translate("All Files") + QStringLiteral(" (*)");
}

int LanguageCharset() { return installed ? installed->LanguageCharset() : 1; }

int CurrentLanguage() { return installed ? installed->CurrentLanguage() : 0; }

}  // namespace velkor
