#pragma once
// INI files as the settings and language files are written by hand. Reading:
// a text value is everything after the first "=", outer blanks and one pair of
// enclosing quotes taken off; QSettings would read a comma as a list, a ";" as
// the start of a comment and a backslash as an escape, and names, file names
// and passwords may hold any of them. Files come in whatever encoding the
// program that wrote them chose (UTF-8, UTF-16 with byte-order mark, or
// Windows-1252). Writing: only the given keys change; every other line,
// comments included, stays byte for byte as it was, in the file's encoding
// and with its line ends.

#include <QHash>
#include <QList>
#include <QString>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"

namespace velkor {

class TIniTexts {
  public:
    // A file that cannot be read holds no values.
    explicit TIniTexts(const QString& path);
    // The values of a file's bytes, read before.
    static TIniTexts FromBytes(const QByteArray& bytes);

    // The value of key in section (both matched without regard to case, the
    // first occurrence wins), or fallback when there is none.
    QString Text(const QString& section, const QString& key, const QString& fallback) const;
    // The value as a whole number, or fallback when there is none.
    int Int(const QString& section, const QString& key, int fallback) const;

  private:
    TIniTexts() = default;
    void Read(const QByteArray& bytes);

    QHash<QString, QString> values_;  // "section\nkey" in lower case -> value
};

struct TIniValue {
    QString Section;
    QString Key;
    QString Value;
};

// Sets each key to its value: the key's first line in its section is
// replaced (and left alone when it holds the value already), a missing key is
// added at the end of its section, a missing section at the end of the file.
// The error is empty when the file was written; otherwise the file is as it
// was. The fault is for tests.
TFailure WriteIniValues(const QString& path, const QList<TIniValue>& values,
                        const TSaveFault& fault = {});
// The bytes WriteIniValues writes: a file's bytes with the values set.
QByteArray IniBytesWith(const QByteArray& bytes, const QList<TIniValue>& values);

}  // namespace velkor
