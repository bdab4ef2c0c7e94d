#pragma once
// velkordesk.ini, read once per run: the settings, the recent files and the
// dialog folders take their values from the bytes read at start, and each
// write changes those bytes and saves them. Only a regular file of a sensible
// size is read (never a FIFO or a device); one that is not read is never
// written either, so that nothing in it is lost.

#include <QByteArray>
#include <QList>
#include <QString>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "fileio/TextEncoding.h"
#include "lang/IniText.h"

namespace velkor {

class TSettingsFile {
  public:
    explicit TSettingsFile(QString path);

    const QString& Path() const { return path_; }
    const TIniTexts& Texts() const { return texts_; }
    // The file's encoding; UTF-8 for a file not there yet.
    TextEncoding Encoding() const { return encoding_; }
    // Why a file that is there was not read (no regular file, too large,
    // no permission); empty when it was read or is not there.
    const TFailure& ReadError() const { return readError_; }

    // Sets the values in the file's lines and saves them; nothing is written
    // when they are already there. A file that was not read is not replaced:
    // its read error is returned.
    TFailure Write(const QList<TIniValue>& values, const TSaveFault& fault = {});

  private:
    QString path_;
    QByteArray bytes_;
    bool exists_ = false;
    TFailure readError_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    TIniTexts texts_;
};

}  // namespace velkor
