#pragma once
// Writing and reading the language folder's files in tests: raw UTF-16LE code
// units, so that malformed files can be built exactly.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>

namespace velkor::test {

inline QByteArray Utf16LeBytes(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.string());
    file.write(bytes);
}

// A catalog or master list: the byte-order mark, then the text as written.
inline void WriteUtf16File(const std::filesystem::path& path, const QString& text) {
    WriteBytes(path, Utf16LeBytes(QString(QChar(0xFEFF)) + text));
}

inline QByteArray ReadBytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Folder path as the language tables want it, with the trailing slash.
inline QString FolderOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string()) + u'/';
}

}  // namespace velkor::test
