/*
 * Turns dates and times into report text. Each formatter asks ReportLocale anew, so it follows the
 * language current at that call, and then adapts that locale's short patterns by text replacement.
 * The variants in minutes and in seconds share Stamp, so they differ in the seconds alone.
 */
#include "handover/HandoverDates.h"

#include "lang/Lang.h"
#include "lang/QtTranslations.h"

namespace velkor {

namespace {

QString DateFormat(const QLocale& locale) {
    // The locale's short order and separators, with the year in full.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test keeps a full year from doubling, as "yyyy" itself holds "yy" twice. "dd.MM.yy"
    // becomes "dd.MM.yyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString TimeFormat(const QLocale& locale, bool seconds) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds go out first, so that putting them in after the minutes cannot give them twice:
    // "HH:mm" becomes "HH:mm:ss".
    format.remove(QStringLiteral(":ss"));
    if (seconds) format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return format;
}

QString Stamp(const QDateTime& time, bool seconds) {
    if (!time.isValid()) return {};
    const QLocale locale = ReportLocale();
    return locale.toString(time.date(), DateFormat(locale)) + u' ' +
           locale.toString(time.time(), TimeFormat(locale, seconds));
}

}  // namespace

QLocale ReportLocale() {
    const QLocale desk;
    const TLanguages* languages = InstalledLanguages();
    const QString name = languages
                             ? CatalogLocale(languages->LanguageFile(languages->CurrentLanguage()))
                             : QString();
    // Without a language table, or with an empty locale name, the report's dates read in English.
    const QLocale::Language language = name.isEmpty() ? QLocale::English : QLocale(name).language();
    return desk.language() == language ? desk : QLocale(language);
}

QString ReportDate(const QDate& date) {
    if (!date.isValid()) return {};
    const QLocale locale = ReportLocale();
    return locale.toString(date, DateFormat(locale));
}

QString ReportDateTime(const QDateTime& time) { return Stamp(time, false); }

QString ReportSampleTime(const QDateTime& time) { return Stamp(time, true); }

QString ReportDateText(const QString& text) {
    const QDateTime time =
        QDateTime::fromString(text.simplified(), QStringLiteral("d.M.yyyy H:mm"));
    return time.isValid() ? ReportDateTime(time) : text;
}

}  // namespace velkor
