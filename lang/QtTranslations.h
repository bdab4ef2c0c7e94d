#pragma once
// Qt's own texts (standard buttons, the file dialog, context menus) in the
// program's language, from the translations Qt installs.

#include <QString>

namespace velkor {

class TLanguages;

// The locale name of a catalog file ("messages_cz.txt" gives "cs"); empty for
// the English master list and for files it does not know.
QString CatalogLocale(const QString& catalogFile);

// Installs Qt's translations for a locale name ("cs") in place of those
// installed before; an empty name removes them. False when Qt has none.
bool InstallQtTranslation(const QString& locale);

// Installs Qt's translations for the current language in place of those
// installed before; English removes them. False when Qt has none for it.
bool InstallQtTranslations(const TLanguages& languages);

}  // namespace velkor
