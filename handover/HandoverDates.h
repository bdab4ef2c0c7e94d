#pragma once
// Dates and times of the handover report in the report's language, one
// format throughout: the report's date, the project's last change and the
// records' samples. Internal to the report.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velkor {

// The locale the report's dates read in: the desk's own where it speaks the
// report's language (its order and separators), else that language's.
QLocale ReportLocale();

// The short date with the year in full; with the time in minutes; with the
// time in seconds (a sample's). Empty for an invalid date or time.
QString ReportDate(const QDate& date);
QString ReportDateTime(const QDateTime& time);
QString ReportSampleTime(const QDateTime& time);

// A date and time the instrument keeps as text ("8.12.2026 16:45") in the
// report's format; a text that does not read as one stays as it is.
QString ReportDateText(const QString& text);

}  // namespace velkor
