#include "mainwin/SettingsFile.h"

#include <utility>

#include "fileio/SmallFile.h"

namespace velkor {

namespace {

TextEncoding EncodingOf(const QByteArray& bytes) {
    return bytes.isEmpty() ? TextEncoding::Utf8 : DetectEncoding(bytes);
}

}  // namespace

TSettingsFile::TSettingsFile(QString path)
    : path_(std::move(path)), texts_(TIniTexts::FromBytes({})) {
    TSmallFile file = ReadSmallFile(path_);
    exists_ = !file.Missing();
    if (exists_ && file.Failure.Failed()) {
        readError_ = file.Failure;
        return;
    }
    bytes_ = std::move(file.Bytes);
    encoding_ = EncodingOf(bytes_);
    texts_ = TIniTexts::FromBytes(bytes_);
}

TFailure TSettingsFile::Write(const QList<TIniValue>& values, const TSaveFault& fault) {
    if (readError_.Failed()) return readError_;
    QByteArray written = IniBytesWith(bytes_, values);
    if (exists_ && written == bytes_) return {};
    if (TFailure saved = SaveFile(path_, written, fault); saved.Failed()) return saved;
    exists_ = true;
    bytes_ = std::move(written);
    encoding_ = EncodingOf(bytes_);
    texts_ = TIniTexts::FromBytes(bytes_);
    return {};
}

}  // namespace velkor
