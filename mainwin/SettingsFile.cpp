/*
 * Caches the settings file as raw bytes with the texts decoded from them. Texts, Encoding,
 * ReadError and Write first call ReadIfChanged, which compares file stamps and reads again only on
 * a difference; this is why the cached members are mutable. Write edits the cached bytes, saves
 * them and makes them the new cache.
 */
#include "mainwin/SettingsFile.h"

#include <sys/stat.h>

#include <QFile>
#include <utility>

#include "fileio/SmallFile.h"

namespace velkor {

TSettingsFile::TSettingsFile(QString path)
    : path_(std::move(path)), texts_(TIniTexts::FromBytes({})) {
    ReadIfChanged();
}

TSettingsFile::Stamp TSettingsFile::StampNow() const {
    struct stat status {};
    if (::stat(QFile::encodeName(path_).constData(), &status) != 0) return {};
    return {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
            static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
            static_cast<long long>(status.st_mtim.tv_nsec)};
}

// A stat each time, a read only when the file is not the one read before.
void TSettingsFile::ReadIfChanged() const {
    // Taken before the read: if the file changes in between, the older stamp no longer matches and
    // the next call reads again.
    const Stamp now = StampNow();
    // A missing file's stamp equals the initial all-zero one, so read_ is what lets the first read
    // happen.
    if (read_ && now == stamp_) return;
    TSmallFile file = ReadSmallFile(path_);
    stamp_ = now;
    read_ = true;
    readError_ = {};
    if (!file.Missing() && file.Failure.Failed()) {
        readError_ = file.Failure;
        Take({}, true);
        return;
    }
    Take(std::move(file.Bytes), !file.Missing());
}

void TSettingsFile::Take(QByteArray bytes, bool exists) const {
    bytes_ = std::move(bytes);
    exists_ = exists;
    encoding_ = bytes_.isEmpty() ? TextEncoding::Utf8 : DetectEncoding(bytes_);
    texts_ = TIniTexts::FromBytes(bytes_);
}

const TIniTexts& TSettingsFile::Texts() const {
    ReadIfChanged();
    return texts_;
}

TextEncoding TSettingsFile::Encoding() const {
    ReadIfChanged();
    return encoding_;
}

const TFailure& TSettingsFile::ReadError() const {
    ReadIfChanged();
    return readError_;
}

TFailure TSettingsFile::Write(const QList<TIniValue>& values, const TSaveFault& fault) {
    ReadIfChanged();
    // After a failed read the cached bytes are empty, and saving them would wipe the file.
    if (readError_.Failed()) return readError_;
    QByteArray written = IniBytesWith(bytes_, values);
    // A missing file is created even when the bytes to write are empty.
    if (exists_ && written == bytes_) return {};
    if (TFailure saved = SaveFile(path_, written, fault); saved.Failed()) return saved;
    Take(std::move(written), true);
    // The save changed the file's stamp; without the new one the next call would read back our own
    // write.
    stamp_ = StampNow();
    return {};
}

}  // namespace velkor
