/*
 * Gives the harnesses files to work on and one way to stop: setup failures and broken properties
 * both end in Fail, which prints to stderr and aborts. Paths lie in one temporary folder, made on
 * first use.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace velkor::fuzz {

const QString& ScratchFolder() {
    static QTemporaryDir folder;
    static const QString path = folder.path();
    if (!folder.isValid()) Fail("a scratch folder can be created", folder.errorString());
    return path;
}

QString ScratchPath(const QString& name) { return ScratchFolder() + u'/' + name; }

void WriteScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("the harness can write its scratch file", path);
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray InputBytes(const std::uint8_t* data, std::size_t size) {
    // The array only borrows the buffer, so data must outlive it.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

void Fail(const char* property, const QString& detail) {
    std::fprintf(stderr, "\n*** property broken: %s\n", property);
    if (!detail.isEmpty()) std::fprintf(stderr, "*** %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

}  // namespace velkor::fuzz
