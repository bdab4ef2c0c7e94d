/*
 * Turns a TFailure into one line of text by filling its two patterns.
 */
#include "fileio/Failure.h"

namespace velkor {

namespace {

// The argument in place of the pattern's first "%s".
QString Filled(const char* pattern, const QString& argument) {
    QString text = QString::fromLatin1(pattern);
    const qsizetype mark = text.indexOf(QLatin1String("%s"));
    // Replaced once, so a "%s" within the argument itself stays as it is.
    if (mark >= 0) text.replace(mark, 2, argument);
    return text;
}

}  // namespace

QString TerminalMessage(const TFailure& failure) {
    if (!failure.Failed()) return {};
    QString text = Filled(failure.Text, failure.Path);
    // Detail is used only without a Reason, and is not treated as a pattern.
    const QString reason =
        failure.Reason ? Filled(failure.Reason, failure.Argument) : failure.Detail;
    if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + u')';
    return text;
}

}  // namespace velkor
