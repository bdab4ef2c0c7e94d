#pragma once
// File and folder paths kept in velkordesk.ini. A path goes into the file in
// quotes, so that blanks at its ends, "=" and ";" come back as they were; a
// path the file's encoding cannot hold, or one with a line break or another
// control character, goes in percent-encoded (its first character is then "%",
// never the "/" of an absolute path, so the two forms cannot be confused).

#include <QList>
#include <QString>
#include <QStringList>

#include "fileio/FileError.h"
#include "fileio/TextEncoding.h"
#include "lang/IniText.h"

namespace velkor {

// The value to write for path into a settings file in the encoding.
QString IniPathValue(const QString& path, TextEncoding encoding);
// The path a value read back stands for; empty for an empty value.
QString PathOfIniValue(const QString& value);

// Numbered keys prefix1..prefixN of a section, as a list of paths: empty
// values and their gaps are skipped.
QStringList ReadIniPathList(const TIniTexts& ini, const QString& section, const QString& prefix,
                            int count);
// The values that write the list into prefix1..prefixN (empty past its end).
QList<TIniValue> IniPathListValues(const QStringList& paths, TextEncoding encoding,
                                   const QString& section, const QString& prefix, int count);

}  // namespace velkor
