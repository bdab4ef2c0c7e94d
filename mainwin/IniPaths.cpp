/*
 * Turns paths into settings values and back, singly or as numbered lists. The first character
 * tells the two written forms apart on reading.
 */
#include "mainwin/IniPaths.h"

namespace velkor {

namespace {

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

}  // namespace

QString IniPathValue(const QString& path, TextEncoding encoding) {
    if (path.isEmpty()) return {};
    // Encoding and decoding again shows whether the file can hold the path. A relative path is
    // percent-encoded too, since only a leading "/" marks the plain form.
    const bool plain = path.startsWith(u'/') && !HasControlCharacter(path) &&
                       DecodeText(EncodeText(path, encoding), encoding) == path;
    if (plain) return u'"' + path + u'"';
    return QString::fromLatin1(path.toUtf8().toPercentEncoding());
}

QString PathOfIniValue(const QString& value) {
    if (value.isEmpty() || value.startsWith(u'/')) return value;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toLatin1()));
}

QStringList ReadIniPathList(const TIniTexts& ini, const QString& section, const QString& prefix,
                            int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = PathOfIniValue(ini.Text(section, prefix + QString::number(i), {}));
        if (!path.isEmpty()) paths.append(path);
    }
    return paths;
}

QList<TIniValue> IniPathListValues(const QStringList& paths, TextEncoding encoding,
                                   const QString& section, const QString& prefix, int count) {
    QList<TIniValue> values;
    // Writes count keys each time: two paths with a count of 4 blank the third and fourth, so no
    // entry of a longer old list survives.
    for (int i = 0; i < count; ++i)
        values.append({section, prefix + QString::number(i + 1),
                       i < paths.size() ? IniPathValue(paths[i], encoding) : QString()});
    return values;
}

}  // namespace velkor
