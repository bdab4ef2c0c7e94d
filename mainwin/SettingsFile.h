#pragma once
// velkordesk.ini, read once per run: the settings, the recent files and the
// dialog folders take their values from the bytes read at start, and each
// write changes those bytes and saves them. The file is read again only when
// it changed on disk since (another program or a hand edit), so that a write
// keeps what was added meanwhile. Only a regular file of a sensible size is
// read (never a FIFO or a device); one that is not read is never written
// either, so that nothing in it is lost.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "fileio/TextEncoding.h"
#include "lang/IniText.h"

namespace velkor {

class TSettingsFile {
  public:
    explicit TSettingsFile(QString path);

    const QString& Path() const { return path_; }
    const TIniTexts& Texts() const;
    // The file's encoding; UTF-8 for a file not there yet.
    TextEncoding Encoding() const;
    // Why a file that is there was not read (no regular file, too large,
    // no permission); empty when it was read or is not there.
    const TFailure& ReadError() const;

    // Sets the values in the file's lines and saves them; nothing is written
    // when they are already there. A file that was not read is not replaced:
    // its read error is returned.
    TFailure Write(const QList<TIniValue>& values, const TSaveFault& fault = {});

  private:
    // What tells a changed file: device, inode, size, modification time
    // (seconds and nanoseconds); all zero for no file.
    using Stamp = std::array<long long, 5>;

    QString path_;
    // What was read, kept until the file changes on disk.
    mutable Stamp stamp_{};
    mutable bool read_ = false;
    mutable QByteArray bytes_;
    mutable bool exists_ = false;
    mutable TFailure readError_;
    mutable TextEncoding encoding_ = TextEncoding::Utf8;
    mutable TIniTexts texts_;

    Stamp StampNow() const;
    void ReadIfChanged() const;
    void Take(QByteArray bytes, bool exists) const;
};

}  // namespace velkor
