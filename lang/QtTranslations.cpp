#include "lang/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>
#include <utility>

#include "lang/Lang.h"

namespace velkor {

QString CatalogLocale(const QString& catalogFile) {
    // The language list names catalogs by path; only the file name tells the language.
    const QString name = QFileInfo(catalogFile).fileName();
    static constexpr std::array<std::pair<const char*, const char*>, 5> Locales{
        {{"cz", "cs"}, {"de", "de"}, {"fr", "fr"}, {"pl", "pl"}, {"ru", "ru"}}};
    for (const auto& [suffix, locale] : Locales)
        if (name.compare(QStringLiteral("messages_%1.txt").arg(QLatin1String(suffix)),
                         Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(locale);
    return {};
}

bool InstallQtTranslation(const QString& locale) {
    // One translator for the program's life, replaced at each language change.
    static std::unique_ptr<QTranslator> installed;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    if (locale.isEmpty()) return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // qtbase_ holds the buttons and dialogs; qt_ is the older all-in-one name.
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder) &&
        !translator->load(QStringLiteral("qt_") + locale, folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

bool InstallQtTranslations(const TLanguages& languages) {
    return InstallQtTranslation(CatalogLocale(languages.LanguageFile(languages.CurrentLanguage())));
}

}  // namespace velkor
