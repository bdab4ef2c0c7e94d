/*
 * Joins a failure's translated text and, only if it has a reason, that reason in brackets behind
 * it.
 */
#include "lang/FailureMessage.h"

#include "lang/Lang.h"

namespace velkor {

QString FailureMessage(const TFailure& failure) {
    if (!failure.Failed()) return {};
    QString message = TranslateFormat(failure.Text, failure.Path);
    if (failure.Reason)
        message += QStringLiteral(" (") + TranslateFormat(failure.Reason, failure.Argument) + u')';
    return message;
}

}  // namespace velkor
