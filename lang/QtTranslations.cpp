#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>
#include <utility>

#include "Lang.h"

namespace velkor {

QString CatalogLocale(const QString& catalogFile) {
    static constexpr std::array<std::pair<const char*, const char*>, 5> Locales{
        {{"cz", "cs"}, {"de", "de"}, {"fr", "fr"}, {"pl", "pl"}, {"ru", "ru"}}};
    for (const auto& [suffix, locale] : Locales)
        if (catalogFile.compare(QStringLiteral("messages_%1.txt").arg(QLatin1String(suffix)),
                                Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(locale);
    return {};
}

bool InstallQtTranslations(const TLanguages& languages) {
    // One translator for the program's life, replaced at each language change.
    static std::unique_ptr<QTranslator> installed;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    const QString locale = CatalogLocale(languages.LanguageFile(languages.CurrentLanguage()));
    if (locale.isEmpty()) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace velkor
