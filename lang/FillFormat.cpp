/*
 * Fills a pattern in one pass over its characters; the argument is added whole and not scanned, so
 * a percent sign in it stays.
 */
#include "lang/FillFormat.h"

namespace velkor {

QString FillFormat(const QString& pattern, const QString& argument) {
    QString result;
    bool argumentUsed = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if (next == u's' && !argumentUsed) {
                result += argument;
                argumentUsed = true;
                ++i;
                continue;
            }
        }
        // A lone % at the end and a second %s also come here, unchanged.
        result += pattern[i];
    }
    return result;
}

}  // namespace velkor
